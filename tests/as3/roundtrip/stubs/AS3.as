package {
public namespace AS3 = "http://adobe.com/AS3/2006/builtin";
}

package {
public function decodeURI(s:String = "undefined"):String { return null; }
}

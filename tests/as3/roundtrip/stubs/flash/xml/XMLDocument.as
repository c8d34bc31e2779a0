package flash.xml {
public dynamic class XMLDocument extends XMLNode {
    public function XMLDocument(...args) { super(); }
}
}

package flash.xml {
public dynamic class XMLNodeType {
    public function XMLNodeType(...args) {}
}
}

package flash.xml {
public dynamic class XMLNode {
    public function XMLNode(...args) {}
}
}

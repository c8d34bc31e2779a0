package flash.text.engine {
public dynamic class GraphicElement extends ContentElement {
    public function GraphicElement(...args) { super(); }
}
}

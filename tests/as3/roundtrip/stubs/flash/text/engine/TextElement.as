package flash.text.engine {
public dynamic class TextElement extends ContentElement {
    public function TextElement(...args) { super(); }
}
}

package flash.text.engine {
public dynamic class TextRotation {
    public function TextRotation(...args) {}
}
}

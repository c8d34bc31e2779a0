package flash.text.engine {
public dynamic class TextLineCreationResult {
    public function TextLineCreationResult(...args) {}
}
}

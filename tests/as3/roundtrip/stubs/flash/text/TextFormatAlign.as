package flash.text {
public dynamic class TextFormatAlign {
    public function TextFormatAlign(...args) {}
}
}

package flash.text {
public dynamic class TextFormatDisplay {
    public function TextFormatDisplay(...args) {}
}
}

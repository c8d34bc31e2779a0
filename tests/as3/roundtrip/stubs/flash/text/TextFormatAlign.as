package flash.text {
public dynamic class TextFormatAlign {
    public static var LEFT:*;
    public function TextFormatAlign(...args) {}
}
}

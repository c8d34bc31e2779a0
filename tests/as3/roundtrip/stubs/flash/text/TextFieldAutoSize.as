package flash.text {
public dynamic class TextFieldAutoSize {
    public static var LEFT:*;
    public function TextFieldAutoSize(...args) {}
}
}

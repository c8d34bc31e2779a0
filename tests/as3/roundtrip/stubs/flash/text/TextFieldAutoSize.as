package flash.text {
public dynamic class TextFieldAutoSize {
    public static var CENTER:*;
    public static var NONE:*;
    public static var RIGHT:*;
    public static var LEFT:*;
    public function TextFieldAutoSize(...args) {}
}
}

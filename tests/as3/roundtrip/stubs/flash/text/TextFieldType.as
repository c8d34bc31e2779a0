package flash.text {
public dynamic class TextFieldType {
    public static var DYNAMIC:*;
    public function TextFieldType(...args) {}
}
}

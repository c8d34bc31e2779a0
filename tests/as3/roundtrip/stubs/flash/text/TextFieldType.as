package flash.text {
public dynamic class TextFieldType {
    public function TextFieldType(...args) {}
}
}

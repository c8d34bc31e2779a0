package flash.text {
public dynamic class TextFieldAutoSize {
    public function TextFieldAutoSize(...args) {}
}
}

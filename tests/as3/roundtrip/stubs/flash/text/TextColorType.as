package flash.text {
public dynamic class TextColorType {
    public function TextColorType(...args) {}
}
}

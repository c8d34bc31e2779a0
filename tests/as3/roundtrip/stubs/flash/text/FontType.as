package flash.text {
public dynamic class FontType {
    public function FontType(...args) {}
}
}

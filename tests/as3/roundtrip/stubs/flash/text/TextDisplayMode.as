package flash.text {
public dynamic class TextDisplayMode {
    public function TextDisplayMode(...args) {}
}
}

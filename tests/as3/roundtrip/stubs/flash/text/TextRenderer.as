package flash.text {
public dynamic class TextRenderer {
    public function TextRenderer(...args) {}
}
}

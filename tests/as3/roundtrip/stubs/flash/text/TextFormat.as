package flash.text {
public dynamic class TextFormat {
    public function TextFormat(...args) {}
}
}

package flash.text {
public dynamic class Font {
    public function Font(...args) {}
}
}

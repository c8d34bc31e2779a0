package flash.text.engine {
public dynamic class FontDescription {
    public function FontDescription(...args) {}
}
}

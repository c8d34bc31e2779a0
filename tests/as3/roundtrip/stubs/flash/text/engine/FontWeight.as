package flash.text.engine {
public dynamic class FontWeight {
    public function FontWeight(...args) {}
}
}

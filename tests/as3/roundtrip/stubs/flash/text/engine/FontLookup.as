package flash.text.engine {
public dynamic class FontLookup {
    public function FontLookup(...args) {}
}
}

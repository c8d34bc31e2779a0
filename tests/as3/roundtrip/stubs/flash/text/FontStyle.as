package flash.text {
public dynamic class FontStyle {
    public function FontStyle(...args) {}
}
}

package flash.text.engine {
public dynamic class FontPosture {
    public function FontPosture(...args) {}
}
}

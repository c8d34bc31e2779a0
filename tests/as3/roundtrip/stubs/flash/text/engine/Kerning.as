package flash.text.engine {
public dynamic class Kerning {
    public function Kerning(...args) {}
}
}

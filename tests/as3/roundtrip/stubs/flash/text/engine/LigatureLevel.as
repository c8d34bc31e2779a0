package flash.text.engine {
public dynamic class LigatureLevel {
    public function LigatureLevel(...args) {}
}
}

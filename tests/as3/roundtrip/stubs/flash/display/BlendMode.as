package flash.display {
public dynamic class BlendMode {
    public function BlendMode(...args) {}
}
}

package flash.display {
public dynamic class ShaderParameter {
    public function ShaderParameter(...args) {}
}
}

package flash.display {
public dynamic class ShaderInput {
    public function ShaderInput(...args) {}
}
}

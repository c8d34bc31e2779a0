package flash.display {
public dynamic class ShaderData {
    public function ShaderData(...args) {}
}
}

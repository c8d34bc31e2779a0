package flash.display3D {
public dynamic class Context3DBlendFactor {
    public function Context3DBlendFactor(...args) {}
}
}

package flash.display3D {
public dynamic class Context3DCompareMode {
    public function Context3DCompareMode(...args) {}
}
}

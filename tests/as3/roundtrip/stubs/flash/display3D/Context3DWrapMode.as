package flash.display3D {
public dynamic class Context3DWrapMode {
    public function Context3DWrapMode(...args) {}
}
}

package flash.display3D {
public dynamic class Context3DProfile {
    public function Context3DProfile(...args) {}
}
}

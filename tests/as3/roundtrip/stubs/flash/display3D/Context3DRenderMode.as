package flash.display3D {
public dynamic class Context3DRenderMode {
    public function Context3DRenderMode(...args) {}
}
}

package flash.display3D {
public dynamic class Context3DRenderMode {
    public static var AUTO:*;
    public function Context3DRenderMode(...args) {}
}
}

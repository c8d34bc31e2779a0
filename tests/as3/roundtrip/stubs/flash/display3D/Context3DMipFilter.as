package flash.display3D {
public dynamic class Context3DMipFilter {
    public function Context3DMipFilter(...args) {}
}
}

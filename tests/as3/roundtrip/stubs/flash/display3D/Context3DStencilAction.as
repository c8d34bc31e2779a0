package flash.display3D {
public dynamic class Context3DStencilAction {
    public function Context3DStencilAction(...args) {}
}
}

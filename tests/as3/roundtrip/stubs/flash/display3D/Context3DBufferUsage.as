package flash.display3D {
public dynamic class Context3DBufferUsage {
    public function Context3DBufferUsage(...args) {}
}
}

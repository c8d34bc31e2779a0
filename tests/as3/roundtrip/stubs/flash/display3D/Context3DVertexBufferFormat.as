package flash.display3D {
public dynamic class Context3DVertexBufferFormat {
    public function Context3DVertexBufferFormat(...args) {}
}
}

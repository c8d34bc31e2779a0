package flash.display3D {
public dynamic class VertexBuffer3D {
    public function VertexBuffer3D(...args) {}
}
}

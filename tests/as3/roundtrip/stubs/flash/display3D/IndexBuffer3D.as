package flash.display3D {
public dynamic class IndexBuffer3D {
    public function IndexBuffer3D(...args) {}
}
}

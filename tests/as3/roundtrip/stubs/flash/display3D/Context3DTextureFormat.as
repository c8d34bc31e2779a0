package flash.display3D {
public dynamic class Context3DTextureFormat {
    public function Context3DTextureFormat(...args) {}
}
}

package flash.display3D {
public dynamic class Context3DTextureFilter {
    public function Context3DTextureFilter(...args) {}
}
}

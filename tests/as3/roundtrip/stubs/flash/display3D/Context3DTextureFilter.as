package flash.display3D {
public dynamic class Context3DTextureFilter {
    public static var LINEAR:*;
    public static var NEAREST:*;
    public function Context3DTextureFilter(...args) {}
}
}

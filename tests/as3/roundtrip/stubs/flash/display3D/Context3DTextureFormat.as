package flash.display3D {
public dynamic class Context3DTextureFormat {
    public static var BGRA:*;
    public static var COMPRESSED_ALPHA:*;
    public function Context3DTextureFormat(...args) {}
}
}

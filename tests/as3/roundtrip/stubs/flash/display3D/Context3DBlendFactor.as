package flash.display3D {
public dynamic class Context3DBlendFactor {
    public static var ONE_MINUS_SOURCE_ALPHA:*;
    public static var SOURCE_ALPHA:*;
    public function Context3DBlendFactor(...args) {}
}
}

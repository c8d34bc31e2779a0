package flash.display3D {
public dynamic class Context3DWrapMode {
    public static var CLAMP:*;
    public static var CLAMP_U_REPEAT_V:*;
    public static var REPEAT:*;
    public static var REPEAT_U_CLAMP_V:*;
    public function Context3DWrapMode(...args) {}
}
}

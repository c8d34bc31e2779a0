package flash.display3D {
public dynamic class Context3DProgramType {
    public static var FRAGMENT:*;
    public static var VERTEX:*;
    public function Context3DProgramType(...args) {}
}
}

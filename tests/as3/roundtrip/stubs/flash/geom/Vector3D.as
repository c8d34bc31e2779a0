package flash.geom {
public dynamic class Vector3D {
    public static var X_AXIS:*;
    public static var Y_AXIS:*;
    public static var Z_AXIS:*;
    public function Vector3D(...args) {}
}
}

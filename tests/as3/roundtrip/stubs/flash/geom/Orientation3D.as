package flash.geom {
public dynamic class Orientation3D {
    public static var AXIS_ANGLE:*;
    public static var EULER_ANGLES:*;
    public static var QUATERNION:*;
    public function Orientation3D(...args) {}
}
}

package flash.geom {
public dynamic class Utils3D {
    public static var projectVector:*;
    public static var projectVectors:*;
    public function Utils3D(...args) {}
}
}

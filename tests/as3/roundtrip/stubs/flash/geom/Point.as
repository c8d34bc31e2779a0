package flash.geom {
public dynamic class Point {
    public static var distance:*;
    public static var interpolate:*;
    public static var polar:*;
    public function Point(...args) {}
}
}

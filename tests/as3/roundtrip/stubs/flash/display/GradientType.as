package flash.display {
public dynamic class GradientType {
    public static var LINEAR:*;
    public static var RADIAL:*;
    public function GradientType(...args) {}
}
}

package flash.text {
public dynamic class GridFitType {
    public static var SUBPIXEL:*;
    public function GridFitType(...args) {}
}
}

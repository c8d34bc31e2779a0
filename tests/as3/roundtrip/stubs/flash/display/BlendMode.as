package flash.display {
public dynamic class BlendMode {
    public static var HARDLIGHT:*;
    public static var ADD:*;
    public static var DIFFERENCE:*;
    public static var NORMAL:*;
    public function BlendMode(...args) {}
}
}

package flash.display {
public dynamic class Loader extends DisplayObjectContainer {
    public static var load:*;
    public static var loadBytes:*;
    public static var unload:*;
    public function Loader(...args) { super(); }
}
}

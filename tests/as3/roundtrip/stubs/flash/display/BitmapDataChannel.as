package flash.display {
public dynamic class BitmapDataChannel {
    public static var ALPHA:*;
    public static var BLUE:*;
    public static var GREEN:*;
    public static var RED:*;
    public function BitmapDataChannel(...args) {}
}
}

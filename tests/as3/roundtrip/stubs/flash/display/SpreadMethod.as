package flash.display {
public dynamic class SpreadMethod {
    public static var PAD:*;
    public static var REFLECT:*;
    public static var REPEAT:*;
    public function SpreadMethod(...args) {}
}
}

package flash.utils {
public dynamic class Endian {
    public static var BIG_ENDIAN:*;
    public static var LITTLE_ENDIAN:*;
    public function Endian(...args) {}
}
}

package flash.text.engine {
public dynamic class FontLookup {
    public static var DEVICE:*;
    public static var EMBEDDED_CFF:*;
    public function FontLookup(...args) {}
}
}

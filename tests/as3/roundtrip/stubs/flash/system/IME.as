package flash.system {
public dynamic class IME {
    public static var conversionMode:*;
    public static var enabled:*;
    public function IME(...args) {}
}
}

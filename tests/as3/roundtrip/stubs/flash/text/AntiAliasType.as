package flash.text {
public dynamic class AntiAliasType {
    public static var ADVANCED:*;
    public static var NORMAL:*;
    public function AntiAliasType(...args) {}
}
}

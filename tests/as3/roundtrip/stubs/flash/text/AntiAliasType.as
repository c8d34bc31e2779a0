package flash.text {
public dynamic class AntiAliasType {
    public function AntiAliasType(...args) {}
}
}

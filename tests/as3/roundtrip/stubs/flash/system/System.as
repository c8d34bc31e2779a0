package flash.system {
public dynamic class System {
    public static var exit:*;
    public static var gc:*;
    public function System(...args) {}
}
}

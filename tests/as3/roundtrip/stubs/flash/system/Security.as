package flash.system {
public dynamic class Security {
    public static var sandboxType:*;
    public function Security(...args) {}
}
}

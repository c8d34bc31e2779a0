package flash.system {
public dynamic class SecurityDomain {
    public static var currentDomain:*;
    public function SecurityDomain(...args) {}
}
}

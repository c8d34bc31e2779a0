package flash.system {
public dynamic class SecurityDomain {
    public function SecurityDomain(...args) {}
}
}

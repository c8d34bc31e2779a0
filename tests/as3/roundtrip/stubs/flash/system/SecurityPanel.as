package flash.system {
public dynamic class SecurityPanel {
    public function SecurityPanel(...args) {}
}
}

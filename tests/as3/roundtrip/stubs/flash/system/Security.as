package flash.system {
public dynamic class Security {
    public function Security(...args) {}
}
}

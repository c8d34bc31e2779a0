package flash.system {
public dynamic class IME {
    public function IME(...args) {}
}
}

package flash.system {
public dynamic class System {
    public function System(...args) {}
}
}

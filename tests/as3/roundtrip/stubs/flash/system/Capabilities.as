package flash.system {
public dynamic class Capabilities {
    public function Capabilities(...args) {}
}
}

package flash.trace {
public dynamic class Trace {
    public function Trace(...args) {}
}
}

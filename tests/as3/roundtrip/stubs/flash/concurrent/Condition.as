package flash.concurrent {
public dynamic class Condition {
    public function Condition(...args) {}
}
}

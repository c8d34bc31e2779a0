package flash.concurrent {
public dynamic class Mutex {
    public function Mutex(...args) {}
}
}

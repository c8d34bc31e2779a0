package flash.display {
public dynamic class Loader extends DisplayObjectContainer {
    public function Loader(...args) { super(); }
}
}

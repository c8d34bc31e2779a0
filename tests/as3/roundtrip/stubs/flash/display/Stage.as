package flash.display {
public dynamic class Stage extends DisplayObjectContainer {
    public function Stage(...args) { super(); }
}
}

package flash.display {
public dynamic class Shape extends DisplayObject {
    public function Shape(...args) { super(); }
}
}

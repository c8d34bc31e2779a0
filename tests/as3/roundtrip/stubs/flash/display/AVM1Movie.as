package flash.display {
public dynamic class AVM1Movie extends DisplayObject {
    public function AVM1Movie(...args) { super(); }
}
}

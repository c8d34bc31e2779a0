package flash.display {
public dynamic class SimpleButton extends InteractiveObject {
    public function SimpleButton(...args) { super(); }
}
}

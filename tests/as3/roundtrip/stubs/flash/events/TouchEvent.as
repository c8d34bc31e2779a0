package flash.events {
public dynamic class TouchEvent extends Event {
    public function TouchEvent(...args) { super(null); }
}
}

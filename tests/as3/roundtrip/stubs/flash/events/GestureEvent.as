package flash.events {
public dynamic class GestureEvent extends Event {
    public function GestureEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class PressAndTapGestureEvent extends GestureEvent {
    public function PressAndTapGestureEvent(...args) { super(null); }
}
}

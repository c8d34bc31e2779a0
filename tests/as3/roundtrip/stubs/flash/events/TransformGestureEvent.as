package flash.events {
public dynamic class TransformGestureEvent extends GestureEvent {
    public function TransformGestureEvent(...args) { super(null); }
}
}

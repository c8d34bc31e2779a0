package flash.events {
public dynamic class ThrottleEvent extends Event {
    public function ThrottleEvent(...args) { super(null); }
}
}

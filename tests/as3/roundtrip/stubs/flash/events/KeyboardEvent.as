package flash.events {
public dynamic class KeyboardEvent extends Event {
    public function KeyboardEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class SoftKeyboardEvent extends Event {
    public function SoftKeyboardEvent(...args) { super(null); }
}
}

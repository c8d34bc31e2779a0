package flash.events {
public dynamic class FocusEvent extends Event {
    public function FocusEvent(...args) { super(null); }
}
}

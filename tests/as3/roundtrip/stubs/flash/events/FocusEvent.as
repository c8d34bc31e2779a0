package flash.events {
public dynamic class FocusEvent extends Event {
    public static var FOCUS_IN:*;
    public function FocusEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class FocusEvent extends Event {
    public static var FOCUS_OUT:*;
    public static var KEY_FOCUS_CHANGE:*;
    public static var MOUSE_FOCUS_CHANGE:*;
    public static var FOCUS_IN:*;
    public function FocusEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class KeyboardEvent extends Event {
    public static var KEY_DOWN:*;
    public static var KEY_UP:*;
    public function KeyboardEvent(...args) { super(null); }
}
}

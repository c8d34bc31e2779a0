package flash.events {
public dynamic class TextEvent extends Event {
    public static var LINK:*;
    public static var TEXT_INPUT:*;
    public function TextEvent(...args) { super(null); }
}
}

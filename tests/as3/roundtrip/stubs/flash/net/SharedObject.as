package flash.net {
import flash.events.EventDispatcher;
public dynamic class SharedObject extends EventDispatcher {
    public static var defaultObjectEncoding:*;
    public static var getLocal:*;
    public function SharedObject(...args) { super(); }
}
}

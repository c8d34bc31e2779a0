package flash.net {
import flash.events.EventDispatcher;
public dynamic class LocalConnection extends EventDispatcher {
    public static var isSupported:*;
    public function LocalConnection(...args) { super(); }
}
}

package flash.net {
import flash.events.EventDispatcher;
public dynamic class NetStream extends EventDispatcher {
    public static var Play:*;
    public function NetStream(...args) { super(); }
}
}

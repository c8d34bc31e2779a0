package flash.net {
import flash.events.EventDispatcher;
public dynamic class NetConnection extends EventDispatcher {
    public function NetConnection(...args) { super(); }
}
}

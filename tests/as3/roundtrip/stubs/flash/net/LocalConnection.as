package flash.net {
import flash.events.EventDispatcher;
public dynamic class LocalConnection extends EventDispatcher {
    public function LocalConnection(...args) { super(); }
}
}

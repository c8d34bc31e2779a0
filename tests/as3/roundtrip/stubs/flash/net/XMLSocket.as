package flash.net {
import flash.events.EventDispatcher;
public dynamic class XMLSocket extends EventDispatcher {
    public function XMLSocket(...args) { super(); }
}
}

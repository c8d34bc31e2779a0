package flash.system {
import flash.events.EventDispatcher;
public dynamic class MessageChannel extends EventDispatcher {
    public function MessageChannel(...args) { super(); }
}
}

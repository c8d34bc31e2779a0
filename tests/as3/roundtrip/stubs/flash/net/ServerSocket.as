package flash.net {
import flash.events.EventDispatcher;
public dynamic class ServerSocket extends EventDispatcher {
    public function ServerSocket(...args) { super(); }
}
}

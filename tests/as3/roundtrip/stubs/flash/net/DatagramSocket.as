package flash.net {
import flash.events.EventDispatcher;
public dynamic class DatagramSocket extends EventDispatcher {
    public function DatagramSocket(...args) { super(); }
}
}

package flash.system {
import flash.events.EventDispatcher;
public dynamic class Worker extends EventDispatcher {
    public function Worker(...args) { super(); }
}
}

package flash.utils {
import flash.events.EventDispatcher;
public dynamic class Timer extends EventDispatcher {
    public function Timer(...args) { super(); }
}
}

package flash.display {
import flash.events.EventDispatcher;
public dynamic class NativeMenu extends EventDispatcher {
    public function NativeMenu(...args) { super(); }
}
}

package flash.display {
import flash.events.EventDispatcher;
public dynamic class NativeMenuItem extends EventDispatcher {
    public function NativeMenuItem(...args) { super(); }
}
}

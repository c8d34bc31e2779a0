package flash.display {
import flash.events.EventDispatcher;
public dynamic class Stage3D extends EventDispatcher {
    public function Stage3D(...args) { super(); }
}
}

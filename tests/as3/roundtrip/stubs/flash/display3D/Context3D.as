package flash.display3D {
import flash.events.EventDispatcher;
public dynamic class Context3D extends EventDispatcher {
    public function Context3D(...args) { super(); }
}
}

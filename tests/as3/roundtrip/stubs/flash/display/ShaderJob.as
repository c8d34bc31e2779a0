package flash.display {
import flash.events.EventDispatcher;
public dynamic class ShaderJob extends EventDispatcher {
    public function ShaderJob(...args) { super(); }
}
}

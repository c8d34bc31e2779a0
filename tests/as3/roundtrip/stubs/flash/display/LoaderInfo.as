package flash.display {
import flash.events.EventDispatcher;
public dynamic class LoaderInfo extends EventDispatcher {
    public function LoaderInfo(...args) { super(); }
}
}

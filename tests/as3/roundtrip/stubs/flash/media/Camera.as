package flash.media {
import flash.events.EventDispatcher;
public dynamic class Camera extends EventDispatcher {
    public function Camera(...args) { super(); }
}
}

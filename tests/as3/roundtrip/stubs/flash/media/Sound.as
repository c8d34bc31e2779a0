package flash.media {
import flash.events.EventDispatcher;
public dynamic class Sound extends EventDispatcher {
    public function Sound(...args) { super(); }
}
}

package flash.media {
import flash.events.EventDispatcher;
public dynamic class Microphone extends EventDispatcher {
    public function Microphone(...args) { super(); }
}
}

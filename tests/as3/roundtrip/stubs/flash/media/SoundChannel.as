package flash.media {
import flash.events.EventDispatcher;
public dynamic class SoundChannel extends EventDispatcher {
    public function SoundChannel(...args) { super(); }
}
}

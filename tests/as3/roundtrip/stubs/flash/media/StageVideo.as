package flash.media {
import flash.events.EventDispatcher;
public dynamic class StageVideo extends EventDispatcher {
    public function StageVideo(...args) { super(); }
}
}

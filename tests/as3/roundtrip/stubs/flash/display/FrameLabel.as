package flash.display {
import flash.events.EventDispatcher;
public dynamic class FrameLabel extends EventDispatcher {
    public function FrameLabel(...args) { super(); }
}
}

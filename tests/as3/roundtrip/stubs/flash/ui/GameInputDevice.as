package flash.ui {
import flash.events.EventDispatcher;
public dynamic class GameInputDevice extends EventDispatcher {
    public function GameInputDevice(...args) { super(); }
}
}

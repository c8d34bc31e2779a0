package flash.ui {
import flash.events.EventDispatcher;
public dynamic class GameInput extends EventDispatcher {
    public function GameInput(...args) { super(); }
}
}

package flash.ui {
import flash.events.EventDispatcher;
public dynamic class GameInputControl extends EventDispatcher {
    public function GameInputControl(...args) { super(); }
}
}

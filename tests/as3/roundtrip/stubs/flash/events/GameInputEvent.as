package flash.events {
public dynamic class GameInputEvent extends Event {
    public function GameInputEvent(...args) { super(null); }
}
}

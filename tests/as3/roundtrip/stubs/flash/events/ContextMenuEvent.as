package flash.events {
public dynamic class ContextMenuEvent extends Event {
    public function ContextMenuEvent(...args) { super(null); }
}
}

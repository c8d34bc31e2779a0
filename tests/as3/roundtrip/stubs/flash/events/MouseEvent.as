package flash.events {
public dynamic class MouseEvent extends Event {
    public function MouseEvent(...args) { super(null); }
}
}

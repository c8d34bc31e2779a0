package flash.events {
public dynamic class IMEEvent extends TextEvent {
    public function IMEEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class ErrorEvent extends TextEvent {
    public function ErrorEvent(...args) { super(null); }
}
}

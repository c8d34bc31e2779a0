package flash.events {
public dynamic class StatusEvent extends Event {
    public function StatusEvent(...args) { super(null); }
}
}

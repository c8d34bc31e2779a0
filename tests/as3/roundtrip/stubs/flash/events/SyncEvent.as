package flash.events {
public dynamic class SyncEvent extends Event {
    public function SyncEvent(...args) { super(null); }
}
}

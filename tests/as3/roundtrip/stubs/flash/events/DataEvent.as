package flash.events {
public dynamic class DataEvent extends TextEvent {
    public function DataEvent(...args) { super(null); }
}
}

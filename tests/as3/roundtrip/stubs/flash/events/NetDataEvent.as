package flash.events {
public dynamic class NetDataEvent extends Event {
    public function NetDataEvent(...args) { super(null); }
}
}

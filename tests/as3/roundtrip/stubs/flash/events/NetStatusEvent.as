package flash.events {
public dynamic class NetStatusEvent extends Event {
    public function NetStatusEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class NetStatusEvent extends Event {
    public static var NET_STATUS:*;
    public function NetStatusEvent(...args) { super(null); }
}
}

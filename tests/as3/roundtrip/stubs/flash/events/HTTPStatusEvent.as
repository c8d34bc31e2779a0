package flash.events {
public dynamic class HTTPStatusEvent extends Event {
    public function HTTPStatusEvent(...args) { super(null); }
}
}

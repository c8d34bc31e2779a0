package flash.events {
public dynamic class HTTPStatusEvent extends Event {
    public static var HTTP_STATUS:*;
    public function HTTPStatusEvent(...args) { super(null); }
}
}

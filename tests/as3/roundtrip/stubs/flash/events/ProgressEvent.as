package flash.events {
public dynamic class ProgressEvent extends Event {
    public static var PROGRESS:*;
    public static var SOCKET_DATA:*;
    public function ProgressEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class AsyncErrorEvent extends ErrorEvent {
    public static var ASYNC_ERROR:*;
    public function AsyncErrorEvent(...args) { super(null); }
}
}

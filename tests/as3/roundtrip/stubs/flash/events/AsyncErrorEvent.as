package flash.events {
public dynamic class AsyncErrorEvent extends ErrorEvent {
    public function AsyncErrorEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class IOErrorEvent extends ErrorEvent {
    public function IOErrorEvent(...args) { super(null); }
}
}

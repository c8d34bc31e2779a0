package flash.events {
public dynamic class IOErrorEvent extends ErrorEvent {
    public static var IO_ERROR:*;
    public function IOErrorEvent(...args) { super(null); }
}
}

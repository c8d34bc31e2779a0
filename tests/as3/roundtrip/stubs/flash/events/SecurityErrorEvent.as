package flash.events {
public dynamic class SecurityErrorEvent extends ErrorEvent {
    public static var SECURITY_ERROR:*;
    public function SecurityErrorEvent(...args) { super(null); }
}
}

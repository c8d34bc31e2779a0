package flash.events {
public dynamic class SecurityErrorEvent extends ErrorEvent {
    public function SecurityErrorEvent(...args) { super(null); }
}
}

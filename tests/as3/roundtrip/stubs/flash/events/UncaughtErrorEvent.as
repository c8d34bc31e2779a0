package flash.events {
public dynamic class UncaughtErrorEvent extends ErrorEvent {
    public function UncaughtErrorEvent(...args) { super(null); }
}
}

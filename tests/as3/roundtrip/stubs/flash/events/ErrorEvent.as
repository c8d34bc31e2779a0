package flash.events {
public dynamic class ErrorEvent extends TextEvent {
    public static var ERROR:*;
    public function ErrorEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class StatusEvent extends Event {
    public static var STATUS:*;
    public function StatusEvent(...args) { super(null); }
}
}

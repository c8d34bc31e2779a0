package flash.events {
public dynamic class FullScreenEvent extends ActivityEvent {
    public function FullScreenEvent(...args) { super(null); }
}
}

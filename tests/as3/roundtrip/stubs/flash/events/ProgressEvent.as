package flash.events {
public dynamic class ProgressEvent extends Event {
    public function ProgressEvent(...args) { super(null); }
}
}

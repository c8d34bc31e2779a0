package flash.events {
public dynamic class ActivityEvent extends Event {
    public function ActivityEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class StageVideoEvent extends Event {
    public function StageVideoEvent(...args) { super(null); }
}
}

package flash.events {
public dynamic class EventPhase {
    public function EventPhase(...args) {}
}
}

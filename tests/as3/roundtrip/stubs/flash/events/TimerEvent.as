package flash.events {
public dynamic class TimerEvent extends Event {
    public function TimerEvent(...args) { super(null); }
}
}

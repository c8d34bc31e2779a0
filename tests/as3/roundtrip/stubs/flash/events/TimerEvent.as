package flash.events {
public dynamic class TimerEvent extends Event {
    public static var TIMER:*;
    public static var TIMER_COMPLETE:*;
    public function TimerEvent(...args) { super(null); }
}
}

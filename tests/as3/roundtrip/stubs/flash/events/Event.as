package flash.events {
public dynamic class Event {
    public function Event(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {}
    public function get type():String { return null; }
    public function get bubbles():Boolean { return false; }
    public function get cancelable():Boolean { return false; }
    public function get target():Object { return null; }
    public function get currentTarget():Object { return null; }
    public function get eventPhase():uint { return 0; }
    public function clone():Event { return null; }
    public function toString():String { return null; }
    public function formatToString(className:String, ...fields):String { return null; }
    public function isDefaultPrevented():Boolean { return false; }
    public function preventDefault():void {}
    public function stopPropagation():void {}
    public function stopImmediatePropagation():void {}
}
}

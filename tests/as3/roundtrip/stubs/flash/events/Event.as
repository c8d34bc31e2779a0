package flash.events {
public dynamic class Event {
    public static var ACTIVATE:*;
    public static var DEACTIVATE:*;
    public static var TAB_CHILDREN_CHANGE:*;
    public static var TAB_ENABLED_CHANGE:*;
    public static var TAB_INDEX_CHANGE:*;
    public static var UNLOAD:*;
    public static var ADDED:*;
    public static var ADDED_TO_STAGE:*;
    public static var CANCEL:*;
    public static var CHANGE:*;
    public static var CLOSE:*;
    public static var COMPLETE:*;
    public static var CONNECT:*;
    public static var CONTEXT3D_CREATE:*;
    public static var ENTER_FRAME:*;
    public static var EXIT_FRAME:*;
    public static var FRAME_CONSTRUCTED:*;
    public static var ID3:*;
    public static var INIT:*;
    public static var OPEN:*;
    public static var PROGRESS:*;
    public static var REMOVED:*;
    public static var REMOVED_FROM_STAGE:*;
    public static var RENDER:*;
    public static var SELECT:*;
    public static var SOUND_COMPLETE:*;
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

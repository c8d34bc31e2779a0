package flash.display {
import flash.geom.Rectangle;
import flash.accessibility.AccessibilityImplementation;
public dynamic class InteractiveObject extends DisplayObject {
    public function InteractiveObject() {}
    public function get accessibilityImplementation():AccessibilityImplementation { return null; }
    public function set accessibilityImplementation(value:AccessibilityImplementation):void {}
    public function get contextMenu():NativeMenu { return null; }
    public function set contextMenu(value:NativeMenu):void {}
    public function get doubleClickEnabled():Boolean { return false; }
    public function set doubleClickEnabled(value:Boolean):void {}
    public function get focusRect():Object { return null; }
    public function set focusRect(value:Object):void {}
    public function get mouseEnabled():Boolean { return false; }
    public function set mouseEnabled(value:Boolean):void {}
    public function get needsSoftKeyboard():Boolean { return false; }
    public function set needsSoftKeyboard(value:Boolean):void {}
    public function get softKeyboardInputAreaOfInterest():Rectangle { return null; }
    public function set softKeyboardInputAreaOfInterest(value:Rectangle):void {}
    public function get tabEnabled():Boolean { return false; }
    public function set tabEnabled(value:Boolean):void {}
    public function get tabIndex():int { return 0; }
    public function set tabIndex(value:int):void {}
    public function requestSoftKeyboard():Boolean { return false; }
}
}

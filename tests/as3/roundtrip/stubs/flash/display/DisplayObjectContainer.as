package flash.display {
import flash.geom.Point;
import flash.text.TextSnapshot;
public dynamic class DisplayObjectContainer extends InteractiveObject {
    public function DisplayObjectContainer() {}
    public function get mouseChildren():Boolean { return false; }
    public function set mouseChildren(value:Boolean):void {}
    public function get numChildren():int { return 0; }
    public function get tabChildren():Boolean { return false; }
    public function set tabChildren(value:Boolean):void {}
    public function get textSnapshot():TextSnapshot { return null; }
    public function addChild(child:DisplayObject):DisplayObject { return null; }
    public function addChildAt(child:DisplayObject, index:int):DisplayObject { return null; }
    public function areInaccessibleObjectsUnderPoint(point:Point):Boolean { return false; }
    public function contains(child:DisplayObject):Boolean { return false; }
    public function getChildAt(index:int):DisplayObject { return null; }
    public function getChildByName(name:String):DisplayObject { return null; }
    public function getChildIndex(child:DisplayObject):int { return 0; }
    public function getObjectsUnderPoint(point:Point):Array { return null; }
    public function removeChild(child:DisplayObject):DisplayObject { return null; }
    public function removeChildAt(index:int):DisplayObject { return null; }
    public function removeChildren(beginIndex:int = 0, endIndex:int = 2147483647):void { }
    public function setChildIndex(child:DisplayObject, index:int):void { }
    public function swapChildren(child1:DisplayObject, child2:DisplayObject):void { }
    public function swapChildrenAt(index1:int, index2:int):void { }
    public function stopAllMovieClips():void { }
}
}

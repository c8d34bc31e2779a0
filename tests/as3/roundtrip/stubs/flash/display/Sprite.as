package flash.display {
import flash.geom.Rectangle;
import flash.media.SoundTransform;
public dynamic class Sprite extends DisplayObjectContainer {
    public function Sprite() {}
    public function get buttonMode():Boolean { return false; }
    public function set buttonMode(value:Boolean):void {}
    public function get dropTarget():DisplayObject { return null; }
    public function get graphics():Graphics { return null; }
    public function get hitArea():Sprite { return null; }
    public function set hitArea(value:Sprite):void {}
    public function get soundTransform():SoundTransform { return null; }
    public function set soundTransform(value:SoundTransform):void {}
    public function get useHandCursor():Boolean { return false; }
    public function set useHandCursor(value:Boolean):void {}
    public function startDrag(lockCenter:Boolean = false, bounds:Rectangle = null):void { }
    public function stopDrag():void { }
    public function startTouchDrag(touchPointID:int, lockCenter:Boolean = false, bounds:Rectangle = null):void { }
    public function stopTouchDrag(touchPointID:int):void { }
}
}

package flash.display {
public dynamic class MovieClip extends Sprite {
    public function MovieClip() {}
    public function get currentFrame():int { return 0; }
    public function get currentFrameLabel():String { return null; }
    public function get currentLabel():String { return null; }
    public function get currentLabels():Array { return null; }
    public function get currentScene():Scene { return null; }
    public function get enabled():Boolean { return false; }
    public function set enabled(value:Boolean):void {}
    public function get framesLoaded():int { return 0; }
    public function get isPlaying():Boolean { return false; }
    public function get scenes():Array { return null; }
    public function get totalFrames():int { return 0; }
    public function get trackAsMenu():Boolean { return false; }
    public function set trackAsMenu(value:Boolean):void {}
    public function addFrameScript(...args):void { }
    public function gotoAndPlay(frame:Object, scene:String = null):void { }
    public function gotoAndStop(frame:Object, scene:String = null):void { }
    public function nextFrame():void { }
    public function nextScene():void { }
    public function play():void { }
    public function prevFrame():void { }
    public function prevScene():void { }
    public function stop():void { }
}
}

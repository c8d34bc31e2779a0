package flash.media {
import flash.display.DisplayObject;
public dynamic class Video extends DisplayObject {
    public function Video(...args) { super(); }
}
}

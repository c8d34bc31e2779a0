package flash.display {
public dynamic class Bitmap extends DisplayObject {
    public function Bitmap(...args) { super(); }
}
}

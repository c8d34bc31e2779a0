package flash.text {
import flash.display.DisplayObject;
public dynamic class StaticText extends DisplayObject {
    public function StaticText(...args) { super(); }
}
}

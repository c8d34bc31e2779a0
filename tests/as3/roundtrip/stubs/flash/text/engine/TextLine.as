package flash.text.engine {
import flash.display.DisplayObjectContainer;
public dynamic class TextLine extends DisplayObjectContainer {
    public function TextLine(...args) { super(); }
}
}

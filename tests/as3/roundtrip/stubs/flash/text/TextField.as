package flash.text {
import flash.display.InteractiveObject;
public dynamic class TextField extends InteractiveObject {
    public function TextField(...args) { super(); }
}
}

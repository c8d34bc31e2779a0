package flash.ui {
import flash.display.NativeMenuItem;
public dynamic class ContextMenuItem extends NativeMenuItem {
    public function ContextMenuItem(...args) { super(); }
}
}

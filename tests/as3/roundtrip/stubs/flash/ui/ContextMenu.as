package flash.ui {
import flash.display.NativeMenu;
public dynamic class ContextMenu extends NativeMenu {
    public function ContextMenu(...args) { super(); }
}
}

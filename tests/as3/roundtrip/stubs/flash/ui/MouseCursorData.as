package flash.ui {
public dynamic class MouseCursorData {
    public function MouseCursorData(...args) {}
}
}

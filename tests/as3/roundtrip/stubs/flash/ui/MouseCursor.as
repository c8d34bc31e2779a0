package flash.ui {
public dynamic class MouseCursor {
    public function MouseCursor(...args) {}
}
}

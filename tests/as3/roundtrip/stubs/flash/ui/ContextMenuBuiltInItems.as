package flash.ui {
public dynamic class ContextMenuBuiltInItems {
    public function ContextMenuBuiltInItems(...args) {}
}
}

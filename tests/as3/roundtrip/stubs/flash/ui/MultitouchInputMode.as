package flash.ui {
public dynamic class MultitouchInputMode {
    public function MultitouchInputMode(...args) {}
}
}

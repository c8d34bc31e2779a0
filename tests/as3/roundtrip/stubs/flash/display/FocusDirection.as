package flash.display {
public dynamic class FocusDirection {
    public function FocusDirection(...args) {}
}
}

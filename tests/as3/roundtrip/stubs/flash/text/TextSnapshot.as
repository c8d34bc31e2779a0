package flash.text {
public dynamic class TextSnapshot {
    public function TextSnapshot(...args) {}
}
}

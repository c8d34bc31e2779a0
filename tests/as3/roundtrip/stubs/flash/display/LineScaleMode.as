package flash.display {
public dynamic class LineScaleMode {
    public function LineScaleMode(...args) {}
}
}

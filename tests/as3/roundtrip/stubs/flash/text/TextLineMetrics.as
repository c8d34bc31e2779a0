package flash.text {
public dynamic class TextLineMetrics {
    public function TextLineMetrics(...args) {}
}
}

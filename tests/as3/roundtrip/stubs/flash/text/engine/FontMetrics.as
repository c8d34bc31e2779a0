package flash.text.engine {
public dynamic class FontMetrics {
    public function FontMetrics(...args) {}
}
}

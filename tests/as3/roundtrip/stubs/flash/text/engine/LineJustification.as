package flash.text.engine {
public dynamic class LineJustification {
    public function LineJustification(...args) {}
}
}

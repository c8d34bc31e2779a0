package flash.display {
public dynamic class TriangleCulling {
    public function TriangleCulling(...args) {}
}
}

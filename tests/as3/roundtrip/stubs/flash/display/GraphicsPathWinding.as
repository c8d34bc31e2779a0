package flash.display {
public dynamic class GraphicsPathWinding {
    public function GraphicsPathWinding(...args) {}
}
}

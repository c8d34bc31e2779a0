package flash.display {
public dynamic class GraphicsTrianglePath implements IGraphicsPath, IGraphicsData {
    public function GraphicsTrianglePath(...args) {}
}
}

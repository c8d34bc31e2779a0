package flash.display {
public dynamic class GraphicsStroke implements IGraphicsStroke, IGraphicsData {
    public function GraphicsStroke(...args) {}
}
}

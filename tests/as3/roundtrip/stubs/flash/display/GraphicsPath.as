package flash.display {
public dynamic class GraphicsPath implements IGraphicsPath, IGraphicsData {
    public function GraphicsPath(...args) {}
}
}

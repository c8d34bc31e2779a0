package flash.display {
public dynamic class GraphicsGradientFill implements IGraphicsFill, IGraphicsData {
    public function GraphicsGradientFill(...args) {}
}
}

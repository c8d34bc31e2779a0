package flash.display {
public dynamic class GraphicsEndFill implements IGraphicsFill, IGraphicsData {
    public function GraphicsEndFill(...args) {}
}
}

package flash.display {
public dynamic class GraphicsShaderFill implements IGraphicsFill, IGraphicsData {
    public function GraphicsShaderFill(...args) {}
}
}

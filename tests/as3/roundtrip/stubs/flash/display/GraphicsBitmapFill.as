package flash.display {
public dynamic class GraphicsBitmapFill implements IGraphicsFill, IGraphicsData {
    public function GraphicsBitmapFill(...args) {}
}
}

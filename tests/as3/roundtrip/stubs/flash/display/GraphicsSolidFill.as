package flash.display {
public dynamic class GraphicsSolidFill implements IGraphicsFill, IGraphicsData {
    public function GraphicsSolidFill(...args) {}
}
}

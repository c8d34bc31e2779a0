package flash.display {
public dynamic class GraphicsPathCommand {
    public function GraphicsPathCommand(...args) {}
}
}

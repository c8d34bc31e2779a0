package flash.display {
public dynamic class GraphicsPathCommand {
    public static var LINE_TO:*;
    public static var MOVE_TO:*;
    public function GraphicsPathCommand(...args) {}
}
}

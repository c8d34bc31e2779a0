package flash.display {
public dynamic class StageAlign {
    public static var TOP_LEFT:*;
    public function StageAlign(...args) {}
}
}

package flash.display {
public dynamic class StageScaleMode {
    public static var NO_SCALE:*;
    public function StageScaleMode(...args) {}
}
}

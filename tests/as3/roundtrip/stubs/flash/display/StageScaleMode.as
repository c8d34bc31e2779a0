package flash.display {
public dynamic class StageScaleMode {
    public function StageScaleMode(...args) {}
}
}

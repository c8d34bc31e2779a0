package flash.display {
public dynamic class StageAlign {
    public function StageAlign(...args) {}
}
}

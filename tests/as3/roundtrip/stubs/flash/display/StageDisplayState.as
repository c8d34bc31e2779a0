package flash.display {
public dynamic class StageDisplayState {
    public function StageDisplayState(...args) {}
}
}

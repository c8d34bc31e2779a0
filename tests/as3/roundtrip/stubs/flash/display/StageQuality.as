package flash.display {
public dynamic class StageQuality {
    public function StageQuality(...args) {}
}
}

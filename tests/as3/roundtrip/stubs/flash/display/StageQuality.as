package flash.display {
public dynamic class StageQuality {
    public static var BEST:*;
    public function StageQuality(...args) {}
}
}

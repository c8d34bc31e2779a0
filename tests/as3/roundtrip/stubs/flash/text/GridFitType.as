package flash.text {
public dynamic class GridFitType {
    public function GridFitType(...args) {}
}
}

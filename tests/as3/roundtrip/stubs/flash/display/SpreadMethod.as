package flash.display {
public dynamic class SpreadMethod {
    public function SpreadMethod(...args) {}
}
}

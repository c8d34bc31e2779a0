package flash.geom {
public dynamic class Point {
    public function Point(...args) {}
}
}

package flash.geom {
public dynamic class Matrix {
    public function Matrix(...args) {}
}
}

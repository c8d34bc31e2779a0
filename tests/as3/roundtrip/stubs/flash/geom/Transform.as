package flash.geom {
public dynamic class Transform {
    public function Transform(...args) {}
}
}

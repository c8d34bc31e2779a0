package flash.geom {
public dynamic class PerspectiveProjection {
    public function PerspectiveProjection(...args) {}
}
}

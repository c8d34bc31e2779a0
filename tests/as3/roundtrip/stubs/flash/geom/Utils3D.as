package flash.geom {
public dynamic class Utils3D {
    public function Utils3D(...args) {}
}
}

package flash.geom {
public dynamic class Orientation3D {
    public function Orientation3D(...args) {}
}
}

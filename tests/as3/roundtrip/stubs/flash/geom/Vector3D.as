package flash.geom {
public dynamic class Vector3D {
    public function Vector3D(...args) {}
}
}

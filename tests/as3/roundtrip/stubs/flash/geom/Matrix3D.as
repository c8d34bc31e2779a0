package flash.geom {
public dynamic class Matrix3D {
    public function Matrix3D(...args) {}
}
}

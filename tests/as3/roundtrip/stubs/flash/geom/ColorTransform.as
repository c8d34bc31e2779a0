package flash.geom {
public dynamic class ColorTransform {
    public function ColorTransform(...args) {}
}
}

package flash.display {
public dynamic class GradientType {
    public function GradientType(...args) {}
}
}

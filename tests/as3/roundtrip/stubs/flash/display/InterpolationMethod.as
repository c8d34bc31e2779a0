package flash.display {
public dynamic class InterpolationMethod {
    public function InterpolationMethod(...args) {}
}
}

package flash.filters {
public dynamic class DisplacementMapFilterMode {
    public function DisplacementMapFilterMode(...args) {}
}
}

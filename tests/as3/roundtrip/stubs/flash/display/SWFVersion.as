package flash.display {
public dynamic class SWFVersion {
    public function SWFVersion(...args) {}
}
}

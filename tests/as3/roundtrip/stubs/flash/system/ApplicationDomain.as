package flash.system {
public dynamic class ApplicationDomain {
    public function ApplicationDomain(...args) {}
}
}

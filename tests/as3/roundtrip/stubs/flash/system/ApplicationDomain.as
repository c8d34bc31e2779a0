package flash.system {
public dynamic class ApplicationDomain {
    public static var MIN_DOMAIN_MEMORY_LENGTH:*;
    public static var currentDomain:*;
    public function ApplicationDomain(...args) {}
}
}

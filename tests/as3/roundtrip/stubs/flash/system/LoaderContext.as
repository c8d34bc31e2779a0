package flash.system {
public dynamic class LoaderContext {
    public function LoaderContext(...args) {}
}
}

package flash.system {
public dynamic class JPEGLoaderContext extends LoaderContext {
    public function JPEGLoaderContext(...args) { super(); }
}
}

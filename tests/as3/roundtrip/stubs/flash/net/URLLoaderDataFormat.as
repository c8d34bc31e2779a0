package flash.net {
public dynamic class URLLoaderDataFormat {
    public function URLLoaderDataFormat(...args) {}
}
}

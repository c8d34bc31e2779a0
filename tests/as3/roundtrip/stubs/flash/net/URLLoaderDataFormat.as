package flash.net {
public dynamic class URLLoaderDataFormat {
    public static var BINARY:*;
    public function URLLoaderDataFormat(...args) {}
}
}

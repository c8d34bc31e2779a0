package flash.net {
public dynamic class URLRequestMethod {
    public function URLRequestMethod(...args) {}
}
}

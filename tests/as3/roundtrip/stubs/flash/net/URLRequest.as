package flash.net {
public dynamic class URLRequest {
    public function URLRequest(...args) {}
}
}

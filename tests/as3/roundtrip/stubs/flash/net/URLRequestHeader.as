package flash.net {
public dynamic class URLRequestHeader {
    public function URLRequestHeader(...args) {}
}
}

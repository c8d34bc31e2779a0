package flash.net {
public dynamic class URLVariables {
    public function URLVariables(...args) {}
}
}

package flash.net {
public dynamic class ObjectEncoding {
    public function ObjectEncoding(...args) {}
}
}

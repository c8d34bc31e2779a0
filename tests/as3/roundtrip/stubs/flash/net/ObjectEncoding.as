package flash.net {
public dynamic class ObjectEncoding {
    public static var AMF0:*;
    public static var AMF3:*;
    public function ObjectEncoding(...args) {}
}
}

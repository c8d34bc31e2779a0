package flash.system {
public dynamic class ImageDecodingPolicy {
    public function ImageDecodingPolicy(...args) {}
}
}

package flash.utils {
public dynamic class CompressionAlgorithm {
    public function CompressionAlgorithm(...args) {}
}
}

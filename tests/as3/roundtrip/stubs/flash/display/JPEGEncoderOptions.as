package flash.display {
public dynamic class JPEGEncoderOptions {
    public function JPEGEncoderOptions(...args) {}
}
}

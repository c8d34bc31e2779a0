package flash.display {
public dynamic class PNGEncoderOptions {
    public function PNGEncoderOptions(...args) {}
}
}

package flash.display {
public dynamic class BitmapDataChannel {
    public function BitmapDataChannel(...args) {}
}
}

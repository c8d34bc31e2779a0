package flash.display {
public dynamic class PixelSnapping {
    public function PixelSnapping(...args) {}
}
}

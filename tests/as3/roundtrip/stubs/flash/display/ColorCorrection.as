package flash.display {
public dynamic class ColorCorrection {
    public function ColorCorrection(...args) {}
}
}

package flash.display3D {
public dynamic class Context3DClearMask {
    public function Context3DClearMask(...args) {}
}
}

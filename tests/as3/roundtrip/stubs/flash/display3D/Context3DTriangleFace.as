package flash.display3D {
public dynamic class Context3DTriangleFace {
    public function Context3DTriangleFace(...args) {}
}
}

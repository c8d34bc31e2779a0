package flash.display3D {
public dynamic class Context3DTriangleFace {
    public static var BACK:*;
    public function Context3DTriangleFace(...args) {}
}
}

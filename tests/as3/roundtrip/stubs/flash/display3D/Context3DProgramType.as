package flash.display3D {
public dynamic class Context3DProgramType {
    public function Context3DProgramType(...args) {}
}
}

package flash.sampler {
public dynamic class StackFrame {
    public function StackFrame(...args) {}
}
}

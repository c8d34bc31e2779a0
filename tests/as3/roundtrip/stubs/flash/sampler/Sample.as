package flash.sampler {
public dynamic class Sample {
    public function Sample(...args) {}
}
}

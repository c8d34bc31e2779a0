package flash.sampler {
public dynamic class NewObjectSample extends Sample {
    public function NewObjectSample(...args) { super(); }
}
}

package flash.sampler {
public dynamic class DeleteObjectSample extends Sample {
    public function DeleteObjectSample(...args) { super(); }
}
}

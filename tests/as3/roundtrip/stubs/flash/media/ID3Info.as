package flash.media {
public dynamic class ID3Info {
    public function ID3Info(...args) {}
}
}

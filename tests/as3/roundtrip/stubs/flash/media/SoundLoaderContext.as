package flash.media {
public dynamic class SoundLoaderContext {
    public function SoundLoaderContext(...args) {}
}
}

package flash.media {
public dynamic class SoundTransform {
    public function SoundTransform(...args) {}
}
}

package flash.media {
public dynamic class SoundMixer {
    public function SoundMixer(...args) {}
}
}

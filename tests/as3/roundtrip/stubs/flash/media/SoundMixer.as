package flash.media {
public dynamic class SoundMixer {
    public static var soundTransform:*;
    public static var stopAll:*;
    public function SoundMixer(...args) {}
}
}

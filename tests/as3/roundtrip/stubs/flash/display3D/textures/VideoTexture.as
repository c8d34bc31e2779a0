package flash.display3D.textures {
public dynamic class VideoTexture extends TextureBase {
    public function VideoTexture(...args) { super(); }
}
}

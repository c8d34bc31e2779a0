package flash.display3D.textures {
public dynamic class CubeTexture extends TextureBase {
    public function CubeTexture(...args) { super(); }
}
}

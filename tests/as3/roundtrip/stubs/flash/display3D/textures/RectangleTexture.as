package flash.display3D.textures {
public dynamic class RectangleTexture extends TextureBase {
    public function RectangleTexture(...args) { super(); }
}
}

package flash.display3D.textures {
public dynamic class Texture extends TextureBase {
    public function Texture(...args) { super(); }
}
}

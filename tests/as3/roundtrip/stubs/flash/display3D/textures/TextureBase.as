package flash.display3D.textures {
import flash.events.EventDispatcher;
public dynamic class TextureBase extends EventDispatcher {
    public function TextureBase(...args) { super(); }
}
}

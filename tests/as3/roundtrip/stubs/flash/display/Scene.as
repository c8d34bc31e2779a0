package flash.display {
public dynamic class Scene {
    public function Scene(...args) {}
}
}

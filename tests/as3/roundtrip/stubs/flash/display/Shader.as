package flash.display {
public dynamic class Shader {
    public function Shader(...args) {}
}
}

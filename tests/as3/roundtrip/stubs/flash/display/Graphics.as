package flash.display {
public dynamic class Graphics {
    public function Graphics(...args) {}
}
}

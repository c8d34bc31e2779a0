package flash.display3D {
public dynamic class Program3D {
    public function Program3D(...args) {}
}
}

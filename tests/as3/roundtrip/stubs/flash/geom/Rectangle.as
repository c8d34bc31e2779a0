package flash.geom {
public dynamic class Rectangle {
    public function Rectangle(...args) {}
}
}

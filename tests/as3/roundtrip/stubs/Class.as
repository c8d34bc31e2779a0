package {
public dynamic class Class {
    public function Class() {}
    public function get prototype():* { return null; }
}
}

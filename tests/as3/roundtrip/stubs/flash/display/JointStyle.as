package flash.display {
public dynamic class JointStyle {
    public function JointStyle(...args) {}
}
}

package flash.display {
public dynamic class CapsStyle {
    public function CapsStyle(...args) {}
}
}

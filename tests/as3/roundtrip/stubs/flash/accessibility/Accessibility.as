package flash.accessibility {
public dynamic class Accessibility {
    public function Accessibility(...args) {}
}
}

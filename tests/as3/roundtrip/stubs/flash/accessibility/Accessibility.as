package flash.accessibility {
public dynamic class Accessibility {
    public static var active:*;
    public function Accessibility(...args) {}
}
}

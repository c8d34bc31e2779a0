package flash.accessibility {
public dynamic class AccessibilityProperties {
    public function AccessibilityProperties(...args) {}
}
}

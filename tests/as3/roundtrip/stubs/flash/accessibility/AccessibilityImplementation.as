package flash.accessibility {
public dynamic class AccessibilityImplementation {
    public function AccessibilityImplementation(...args) {}
}
}

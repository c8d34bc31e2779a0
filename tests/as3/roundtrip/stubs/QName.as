package {
public final class QName {
    public function QName(namespace:* = undefined, name:* = undefined) {}
    public function get localName():String { return null; }
    public function get uri():* { return null; }
    AS3 function toString():String { return null; }
    AS3 function valueOf():QName { return null; }
}
}

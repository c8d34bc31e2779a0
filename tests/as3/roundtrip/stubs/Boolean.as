package {
public final class Boolean {
    public function Boolean(value:* = undefined) {}
    AS3 function toString():String { return null; }
    AS3 function valueOf():Boolean { return false; }
}
}

package {
public final class int {
    public static const MAX_VALUE:int = 0;
    public static const MIN_VALUE:int = 0;

    public function int(value:* = 0) {}
    AS3 function toString(radix:* = 10):String { return null; }
    AS3 function toFixed(digits:* = 0):String { return null; }
    AS3 function toExponential(digits:* = 0):String { return null; }
    AS3 function toPrecision(digits:* = 0):String { return null; }
    AS3 function valueOf():int { return 0; }
}
}

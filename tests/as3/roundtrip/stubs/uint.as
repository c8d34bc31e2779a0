package {
public final class uint {
    public static const MAX_VALUE:uint = 0;
    public static const MIN_VALUE:uint = 0;

    public function uint(value:* = 0) {}
    AS3 function toString(radix:* = 10):String { return null; }
    AS3 function toFixed(digits:* = 0):String { return null; }
    AS3 function toExponential(digits:* = 0):String { return null; }
    AS3 function toPrecision(digits:* = 0):String { return null; }
    AS3 function valueOf():uint { return 0; }
}
}

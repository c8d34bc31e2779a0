package {
public final class Number {
    public static const MAX_VALUE:Number = 0;
    public static const MIN_VALUE:Number = 0;
    public static const NaN:Number = 0;
    public static const NEGATIVE_INFINITY:Number = 0;
    public static const POSITIVE_INFINITY:Number = 0;
    public function Number(value:* = 0) {}
    AS3 function toString(radix:* = 10):String { return null; }
    AS3 function toFixed(digits:* = 0):String { return null; }
    AS3 function toExponential(digits:* = 0):String { return null; }
    AS3 function toPrecision(digits:* = 0):String { return null; }
    AS3 function valueOf():Number { return 0; }
}
}

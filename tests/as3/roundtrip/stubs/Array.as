package {
public dynamic class Array {
    public static const CASEINSENSITIVE:uint = 1;
    public static const DESCENDING:uint = 2;
    public static const UNIQUESORT:uint = 4;
    public static const RETURNINDEXEDARRAY:uint = 8;
    public static const NUMERIC:uint = 16;
    public function Array(...values) {}
    public function get length():uint { return 0; }
    public function set length(value:uint):void {}
    AS3 function concat(...args):Array { return null; }
    AS3 function every(callback:Function, thisObject:* = null):Boolean { return false; }
    AS3 function filter(callback:Function, thisObject:* = null):Array { return null; }
    AS3 function forEach(callback:Function, thisObject:* = null):void {}
    AS3 function indexOf(item:*, from:* = 0):int { return 0; }
    AS3 function join(separator:* = undefined):String { return null; }
    AS3 function lastIndexOf(item:*, from:* = 0x7fffffff):int { return 0; }
    AS3 function map(callback:Function, thisObject:* = null):Array { return null; }
    AS3 function pop():* { return null; }
    AS3 function push(...args):uint { return 0; }
    AS3 function reverse():Array { return null; }
    AS3 function shift():* { return null; }
    AS3 function slice(start:* = 0, end:* = 4294967295):Array { return null; }
    AS3 function some(callback:Function, thisObject:* = null):Boolean { return false; }
    AS3 function sort(...args):* { return null; }
    AS3 function sortOn(names:*, options:* = 0, ...rest):* { return null; }
    AS3 function splice(...args):* { return null; }
    AS3 function unshift(...args):uint { return 0; }
}
}

package {
public final class String {
    public static function fromCharCode(...codes):String { return null; }
    public function String(value:* = "") {}
    public function get length():int { return 0; }
    AS3 function charAt(index:Number = 0):String { return null; }
    AS3 function charCodeAt(index:Number = 0):Number { return 0; }
    AS3 function concat(...args):String { return null; }
    AS3 function indexOf(s:String = "undefined", from:Number = 0):int { return 0; }
    AS3 function lastIndexOf(s:String = "undefined", from:Number = 0x7FFFFFFF):int { return 0; }
    AS3 function localeCompare(other:* = undefined, ...rest):int { return 0; }
    AS3 function match(pattern:* = undefined):Array { return null; }
    AS3 function replace(pattern:* = undefined, replacement:* = undefined):String { return null; }
    AS3 function search(pattern:* = undefined):int { return 0; }
    AS3 function slice(start:Number = 0, end:Number = 0x7fffffff):String { return null; }
    AS3 function split(delimiter:* = undefined, limit:* = 0xffffffff):Array { return null; }
    AS3 function substr(start:Number = 0, length:Number = 0x7fffffff):String { return null; }
    AS3 function substring(start:Number = 0, end:Number = 0x7fffffff):String { return null; }
    AS3 function toLocaleLowerCase():String { return null; }
    AS3 function toLocaleUpperCase():String { return null; }
    AS3 function toLowerCase():String { return null; }
    AS3 function toUpperCase():String { return null; }
    AS3 function toString():String { return null; }
    AS3 function valueOf():String { return null; }
}
}

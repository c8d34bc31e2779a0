package __AS3__.vec {
final dynamic class Vector$double {
    public function Vector$double(length:uint = 0, fixed:Boolean = false) {}
    public function get length():uint { return 0; }
    public function set length(value:uint):void {}
    public function get fixed():Boolean { return false; }
    public function set fixed(value:Boolean):void {}
    AS3 function concat(...args):* { return null; }
    AS3 function every(callback:Function, thisObject:Object = null):Boolean { return false; }
    AS3 function filter(callback:Function, thisObject:Object = null):* { return null; }
    AS3 function forEach(callback:Function, thisObject:Object = null):void {}
    AS3 function indexOf(searchElement:*, fromIndex:* = 0):Number { return 0; }
    AS3 function insertAt(index:int, element:*):void {}
    AS3 function join(sep:String = ","):String { return null; }
    AS3 function lastIndexOf(searchElement:*, fromIndex:* = 0x7fffffff):Number { return 0; }
    AS3 function map(callback:Function, thisObject:Object = null):* { return null; }
    AS3 function pop():* { return null; }
    AS3 function push(...args):uint { return 0; }
    AS3 function removeAt(index:int):* { return null; }
    AS3 function reverse():* { return null; }
    AS3 function shift():* { return null; }
    AS3 function slice(startIndex:* = 0, endIndex:* = 16777215):* { return null; }
    AS3 function some(callback:Function, thisObject:Object = null):Boolean { return false; }
    AS3 function sort(sortBehavior:* = undefined):* { return null; }
    AS3 function splice(startIndex:int, deleteCount:uint = 4294967295, ...items):* { return null; }
    AS3 function unshift(...args):uint { return 0; }
}
}

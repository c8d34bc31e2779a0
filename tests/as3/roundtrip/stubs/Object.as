package {
// Methods an object has from Object.prototype live in the AS3 namespace here,
// so that classes may declare their own public toString without `override`;
// setPropertyIsEnumerable is only on the prototype, found at run time.
public dynamic class Object {
    public static const length:int = 1;
    public function Object() {}
    AS3 function hasOwnProperty(name:* = undefined):Boolean { return false; }
    AS3 function isPrototypeOf(value:* = undefined):Boolean { return false; }
    AS3 function propertyIsEnumerable(name:* = undefined):Boolean { return false; }
}
}

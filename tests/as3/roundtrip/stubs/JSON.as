package {
public final class JSON {
    public static function parse(text:String, reviver:Function = null):Object { return null; }
    public static function stringify(value:Object, replacer:* = null, space:* = null):String { return null; }
}
}

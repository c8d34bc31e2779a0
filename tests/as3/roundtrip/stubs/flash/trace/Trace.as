package flash.trace {
public dynamic class Trace {
    public static var FILE:*;
    public static var LISTENER:*;
    public static var METHODS:*;
    public static var METHODS_AND_LINES:*;
    public static var METHODS_AND_LINES_WITH_ARGS:*;
    public static var METHODS_WITH_ARGS:*;
    public static var OFF:*;
    public static var getLevel:*;
    public static var getListener:*;
    public static var setLevel:*;
    public static var setListener:*;
    public function Trace(...args) {}
}
}

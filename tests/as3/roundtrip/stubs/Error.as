package {
public dynamic class Error {
    public static const length:int = 1;
    public static function getErrorMessage(index:int):String { return null; }
    public static function throwError(type:Class, index:uint, ...rest):* { return null; }
    public var message:*;
    public var name:*;
    public function Error(message:* = "", id:* = 0) {}
    public function get errorID():int { return 0; }
    public function getStackTrace():String { return null; }
}
}

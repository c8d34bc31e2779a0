package {
public final dynamic class XML {
    public static var ignoreComments:Boolean;
    public static var ignoreProcessingInstructions:Boolean;
    public static var ignoreWhitespace:Boolean;
    public static var prettyIndent:int;
    public static var prettyPrinting:Boolean;
    public static function settings():Object { return null; }
    public static function setSettings(o:Object = null):void {}
    public static function defaultSettings():Object { return null; }
    public function XML(value:* = undefined) {}
}
}

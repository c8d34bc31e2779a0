package {
public dynamic class RegExp {
    public function RegExp(pattern:* = undefined, flags:* = undefined) {}
    public function get source():String { return null; }
    public function get global():Boolean { return false; }
    public function get ignoreCase():Boolean { return false; }
    public function get multiline():Boolean { return false; }
    public function get dotall():Boolean { return false; }
    public function get extended():Boolean { return false; }
    public function get lastIndex():int { return 0; }
    public function set lastIndex(value:int):void {}
    AS3 function exec(s:String = ""):* { return null; }
    AS3 function test(s:String = ""):Boolean { return false; }
}
}

package __AS3__.vec {
final dynamic class Vector$uint {
    public function Vector$uint(length:uint = 0, fixed:Boolean = false) {}
    public function get length():uint { return 0; }
    public function set length(value:uint):void {}
    public function get fixed():Boolean { return false; }
    public function set fixed(value:Boolean):void {}
}
}

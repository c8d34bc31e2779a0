package {
public dynamic class Function {
    public function Function() {}
    public function get prototype():* { return null; }
    public function set prototype(value:*):void {}
    public function get length():int { return 0; }
    public function apply(thisArg:* = undefined, args:* = undefined):* { return null; }
    public function call(thisArg:* = undefined, ...args):* { return null; }
}
}

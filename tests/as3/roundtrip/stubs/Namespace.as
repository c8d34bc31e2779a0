package {
public final class Namespace {
    public function Namespace(prefix:* = undefined, uri:* = undefined) {}
    public function get prefix():* { return null; }
    public function get uri():String { return null; }
    AS3 function toString():String { return null; }
    AS3 function valueOf():String { return null; }
}
}

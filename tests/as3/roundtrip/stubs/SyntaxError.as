package {
public dynamic class SyntaxError extends Error {
    public function SyntaxError(message:* = "", id:* = 0) { super(message, id); }
}
}

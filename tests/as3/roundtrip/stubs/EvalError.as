package {
public dynamic class EvalError extends Error {
    public function EvalError(message:* = "", id:* = 0) { super(message, id); }
}
}

package {
public dynamic class ReferenceError extends Error {
    public function ReferenceError(message:* = "", id:* = 0) { super(message, id); }
}
}

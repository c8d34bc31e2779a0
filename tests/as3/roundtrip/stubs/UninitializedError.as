package {
public dynamic class UninitializedError extends Error {
    public function UninitializedError(message:* = "", id:* = 0) { super(message, id); }
}
}

package {
public dynamic class ArgumentError extends Error {
    public function ArgumentError(message:* = "", id:* = 0) { super(message, id); }
}
}

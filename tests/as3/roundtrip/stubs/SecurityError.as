package {
public dynamic class SecurityError extends Error {
    public function SecurityError(message:* = "", id:* = 0) { super(message, id); }
}
}

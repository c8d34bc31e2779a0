package {
public dynamic class VerifyError extends Error {
    public function VerifyError(message:* = "", id:* = 0) { super(message, id); }
}
}

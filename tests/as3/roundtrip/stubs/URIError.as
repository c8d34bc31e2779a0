package {
public dynamic class URIError extends Error {
    public function URIError(message:* = "", id:* = 0) { super(message, id); }
}
}

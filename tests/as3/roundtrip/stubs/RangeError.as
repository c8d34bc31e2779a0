package {
public dynamic class RangeError extends Error {
    public function RangeError(message:* = "", id:* = 0) { super(message, id); }
}
}

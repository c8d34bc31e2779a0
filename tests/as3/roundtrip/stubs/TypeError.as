package {
public dynamic class TypeError extends Error {
    public function TypeError(message:* = "", id:* = 0) { super(message, id); }
}
}

package flash.errors {
public dynamic class IOError extends Error {
    public function IOError(...args) { super(); }
}
}

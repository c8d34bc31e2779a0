package flash.errors {
public dynamic class IllegalOperationError extends Error {
    public function IllegalOperationError(...args) { super(); }
}
}

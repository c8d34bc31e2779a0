package flash.errors {
public dynamic class StackOverflowError extends Error {
    public function StackOverflowError(...args) { super(); }
}
}

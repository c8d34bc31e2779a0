package flash.errors {
public dynamic class InvalidSWFError extends Error {
    public function InvalidSWFError(...args) { super(); }
}
}

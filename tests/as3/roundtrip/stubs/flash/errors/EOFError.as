package flash.errors {
public dynamic class EOFError extends IOError {
    public function EOFError(...args) { super(); }
}
}

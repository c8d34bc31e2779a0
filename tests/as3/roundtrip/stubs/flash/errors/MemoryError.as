package flash.errors {
public dynamic class MemoryError extends Error {
    public function MemoryError(...args) { super(); }
}
}

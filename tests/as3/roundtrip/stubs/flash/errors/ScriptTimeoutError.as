package flash.errors {
public dynamic class ScriptTimeoutError extends Error {
    public function ScriptTimeoutError(...args) { super(); }
}
}

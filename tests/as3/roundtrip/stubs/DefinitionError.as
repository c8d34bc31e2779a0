package {
public dynamic class DefinitionError extends Error {
    public function DefinitionError(message:* = "", id:* = 0) { super(message, id); }
}
}

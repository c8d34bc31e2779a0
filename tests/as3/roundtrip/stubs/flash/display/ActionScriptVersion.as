package flash.display {
public dynamic class ActionScriptVersion {
    public function ActionScriptVersion(...args) {}
}
}

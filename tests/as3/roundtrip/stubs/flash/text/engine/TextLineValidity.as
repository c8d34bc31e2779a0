package flash.text.engine {
public dynamic class TextLineValidity {
    public function TextLineValidity(...args) {}
}
}

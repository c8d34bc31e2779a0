package flash.text.engine {
public dynamic class ElementFormat {
    public function ElementFormat(...args) {}
}
}

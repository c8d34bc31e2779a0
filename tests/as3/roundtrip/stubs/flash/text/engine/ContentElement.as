package flash.text.engine {
public dynamic class ContentElement {
    public function ContentElement(...args) {}
}
}

package flash.text.engine {
public dynamic class ContentElement {
    public static var GRAPHIC_ELEMENT:*;
    public function ContentElement(...args) {}
}
}

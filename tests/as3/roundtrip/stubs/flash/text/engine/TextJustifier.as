package flash.text.engine {
public dynamic class TextJustifier {
    public function TextJustifier(...args) {}
}
}

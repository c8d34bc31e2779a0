package flash.text.engine {
public dynamic class EastAsianJustifier extends TextJustifier {
    public function EastAsianJustifier(...args) { super(); }
}
}

package flash.text.engine {
public dynamic class TextBlock {
    public function TextBlock(...args) {}
}
}

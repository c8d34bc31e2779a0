package flash.text.engine {
public dynamic class TextBaseline {
    public function TextBaseline(...args) {}
}
}

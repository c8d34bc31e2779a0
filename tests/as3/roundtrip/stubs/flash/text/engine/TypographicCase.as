package flash.text.engine {
public dynamic class TypographicCase {
    public function TypographicCase(...args) {}
}
}

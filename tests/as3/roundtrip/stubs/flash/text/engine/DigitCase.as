package flash.text.engine {
public dynamic class DigitCase {
    public function DigitCase(...args) {}
}
}

package flash.text {
public dynamic class TextRun {
    public function TextRun(...args) {}
}
}

package flash.text.engine {
public dynamic class FontPosture {
    public static var ITALIC:*;
    public static var NORMAL:*;
    public function FontPosture(...args) {}
}
}

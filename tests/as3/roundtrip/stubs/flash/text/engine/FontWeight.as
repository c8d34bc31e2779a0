package flash.text.engine {
public dynamic class FontWeight {
    public static var BOLD:*;
    public static var NORMAL:*;
    public function FontWeight(...args) {}
}
}

package flash.text {
public dynamic class Font {
    public static var enumerateFonts:*;
    public static var registerFont:*;
    public function Font(...args) {}
}
}

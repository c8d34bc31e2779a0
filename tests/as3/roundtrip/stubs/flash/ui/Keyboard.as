package flash.ui {
public dynamic class Keyboard {
    public static var DOWN:*;
    public static var END:*;
    public static var ENTER:*;
    public static var HOME:*;
    public static var LEFT:*;
    public static var PAGE_DOWN:*;
    public static var PAGE_UP:*;
    public static var RIGHT:*;
    public static var SPACE:*;
    public static var TAB:*;
    public static var UP:*;
    public function Keyboard(...args) {}
}
}

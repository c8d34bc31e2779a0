package flash.events {
public dynamic class MouseEvent extends Event {
    public static var ROLL_OUT:*;
    public static var ROLL_OVER:*;
    public static var CLICK:*;
    public static var MIDDLE_CLICK:*;
    public static var MIDDLE_MOUSE_DOWN:*;
    public static var MIDDLE_MOUSE_UP:*;
    public static var MOUSE_DOWN:*;
    public static var MOUSE_MOVE:*;
    public static var MOUSE_OUT:*;
    public static var MOUSE_OVER:*;
    public static var MOUSE_UP:*;
    public static var RIGHT_CLICK:*;
    public static var RIGHT_MOUSE_DOWN:*;
    public static var RIGHT_MOUSE_UP:*;
    public function MouseEvent(...args) { super(null); }
}
}

package flash.ui {
public dynamic class Mouse {
    public static var cursor:*;
    public function Mouse(...args) {}
}
}

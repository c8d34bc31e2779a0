package flash.external {
public dynamic class ExternalInterface {
    public static var addCallback:*;
    public static var available:*;
    public static var call:*;
    public function ExternalInterface(...args) {}
}
}

package flash.system {
public dynamic class Capabilities {
    public static var pixelAspectRatio:*;
    public static var screenDPI:*;
    public static var screenResolutionX:*;
    public static var screenResolutionY:*;
    public function Capabilities(...args) {}
}
}

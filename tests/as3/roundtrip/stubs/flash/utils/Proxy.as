package flash.utils {
public class Proxy {
    public function Proxy() {}
    flash_proxy function callProperty(name:*, ...rest):* { return null; }
    flash_proxy function deleteProperty(name:*):Boolean { return false; }
    flash_proxy function getDescendants(name:*):* { return null; }
    flash_proxy function getProperty(name:*):* { return null; }
    flash_proxy function hasProperty(name:*):Boolean { return false; }
    flash_proxy function isAttribute(name:*):Boolean { return false; }
    flash_proxy function nextName(index:int):String { return null; }
    flash_proxy function nextNameIndex(index:int):int { return 0; }
    flash_proxy function nextValue(index:int):* { return null; }
    flash_proxy function setProperty(name:*, value:*):void {}
}
}

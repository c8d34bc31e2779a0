package flash.net {
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
import flash.utils.IDataInput;
public dynamic class URLStream extends EventDispatcher implements IDataInput {
    public function URLStream() {}
    public function readBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void {}
    public function readBoolean():Boolean { return false; }
    public function readByte():int { return 0; }
    public function readUnsignedByte():uint { return 0; }
    public function readShort():int { return 0; }
    public function readUnsignedShort():uint { return 0; }
    public function readInt():int { return 0; }
    public function readUnsignedInt():uint { return 0; }
    public function readFloat():Number { return 0; }
    public function readDouble():Number { return 0; }
    public function readMultiByte(length:uint, charSet:String):String { return null; }
    public function readUTF():String { return null; }
    public function readUTFBytes(length:uint):String { return null; }
    public function get bytesAvailable():uint { return 0; }
    public function readObject():* { return null; }
    public function get objectEncoding():uint { return 0; }
    public function set objectEncoding(version:uint):void {}
    public function get endian():String { return null; }
    public function set endian(type:String):void {}
}
}

package flash.utils {
public function unescapeMultiByte(value:String):String { return null; }
}

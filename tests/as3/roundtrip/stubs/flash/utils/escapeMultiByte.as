package flash.utils {
public function escapeMultiByte(value:String):String { return null; }
}

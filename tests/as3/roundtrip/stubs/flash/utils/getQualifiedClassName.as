package flash.utils {
public function getQualifiedClassName(value:*):String { return null; }
}

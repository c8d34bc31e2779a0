package flash.utils {
public function getQualifiedSuperclassName(value:*):String { return null; }
}

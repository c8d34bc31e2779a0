package avmplus {
public function getQualifiedSuperclassName(value:*):String { return null; }
}

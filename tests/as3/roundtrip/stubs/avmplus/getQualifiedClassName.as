package avmplus {
public function getQualifiedClassName(value:*):String { return null; }
}

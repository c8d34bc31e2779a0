package flash.utils {
public function describeType(value:*):XML { return null; }
}

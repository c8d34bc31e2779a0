package avmplus {
public function describeType(value:*, flags:uint):XML { return null; }
}

package avmplus {
public var INCLUDE_BASES:uint;
}

package avmplus {
public var INCLUDE_ACCESSORS:uint;
}

package avmplus {
public var INCLUDE_VARIABLES:uint;
}

package avmplus {
public var INCLUDE_METHODS:uint;
}

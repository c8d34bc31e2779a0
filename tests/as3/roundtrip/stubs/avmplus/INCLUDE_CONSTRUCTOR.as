package avmplus {
public var INCLUDE_CONSTRUCTOR:uint;
}

package avmplus {
public var INCLUDE_INTERFACES:uint;
}

package avmplus {
public var INCLUDE_METADATA:uint;
}

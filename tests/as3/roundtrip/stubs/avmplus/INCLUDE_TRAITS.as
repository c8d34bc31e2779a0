package avmplus {
public var INCLUDE_TRAITS:uint;
}

package avmplus {
public var HIDE_OBJECT:uint;
}

package avmplus {
public var HIDE_NSURI_METHODS:uint;
}

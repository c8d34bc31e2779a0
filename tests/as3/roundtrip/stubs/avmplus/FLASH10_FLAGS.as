package avmplus {
public var FLASH10_FLAGS:uint;
}

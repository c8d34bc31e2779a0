package avmplus {
public var USE_ITRAITS:uint;
}

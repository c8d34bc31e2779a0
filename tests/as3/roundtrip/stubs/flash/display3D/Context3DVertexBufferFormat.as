package flash.display3D {
public dynamic class Context3DVertexBufferFormat {
    public static var BYTES_4:*;
    public static var FLOAT_1:*;
    public static var FLOAT_2:*;
    public static var FLOAT_3:*;
    public static var FLOAT_4:*;
    public function Context3DVertexBufferFormat(...args) {}
}
}

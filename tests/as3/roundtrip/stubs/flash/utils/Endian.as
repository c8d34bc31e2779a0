package flash.utils {
public dynamic class Endian {
    public function Endian(...args) {}
}
}

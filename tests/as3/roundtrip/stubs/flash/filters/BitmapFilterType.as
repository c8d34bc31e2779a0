package flash.filters {
public dynamic class BitmapFilterType {
    public function BitmapFilterType(...args) {}
}
}

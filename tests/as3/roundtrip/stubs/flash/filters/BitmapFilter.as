package flash.filters {
public dynamic class BitmapFilter {
    public function BitmapFilter(...args) {}
}
}

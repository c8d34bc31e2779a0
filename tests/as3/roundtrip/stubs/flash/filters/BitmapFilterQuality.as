package flash.filters {
public dynamic class BitmapFilterQuality {
    public function BitmapFilterQuality(...args) {}
}
}

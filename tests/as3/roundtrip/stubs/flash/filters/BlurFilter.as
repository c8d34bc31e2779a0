package flash.filters {
public dynamic class BlurFilter extends BitmapFilter {
    public function BlurFilter(...args) { super(); }
}
}

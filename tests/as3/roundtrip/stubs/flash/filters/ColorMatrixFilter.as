package flash.filters {
public dynamic class ColorMatrixFilter extends BitmapFilter {
    public function ColorMatrixFilter(...args) { super(); }
}
}

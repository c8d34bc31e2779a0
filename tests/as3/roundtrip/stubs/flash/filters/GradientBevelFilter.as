package flash.filters {
public dynamic class GradientBevelFilter extends BitmapFilter {
    public function GradientBevelFilter(...args) { super(); }
}
}

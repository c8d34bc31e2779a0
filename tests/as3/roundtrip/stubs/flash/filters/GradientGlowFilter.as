package flash.filters {
public dynamic class GradientGlowFilter extends BitmapFilter {
    public function GradientGlowFilter(...args) { super(); }
}
}

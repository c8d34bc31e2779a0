package flash.filters {
public dynamic class GlowFilter extends BitmapFilter {
    public function GlowFilter(...args) { super(); }
}
}

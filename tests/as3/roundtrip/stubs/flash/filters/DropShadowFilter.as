package flash.filters {
public dynamic class DropShadowFilter extends BitmapFilter {
    public function DropShadowFilter(...args) { super(); }
}
}

package flash.filters {
public dynamic class DisplacementMapFilter extends BitmapFilter {
    public function DisplacementMapFilter(...args) { super(); }
}
}

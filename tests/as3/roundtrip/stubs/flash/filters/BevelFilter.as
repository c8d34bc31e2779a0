package flash.filters {
public dynamic class BevelFilter extends BitmapFilter {
    public function BevelFilter(...args) { super(); }
}
}

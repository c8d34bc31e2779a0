package flash.filters {
public dynamic class ShaderFilter extends BitmapFilter {
    public function ShaderFilter(...args) { super(); }
}
}

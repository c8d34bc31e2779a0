package flash.filters {
public dynamic class ConvolutionFilter extends BitmapFilter {
    public function ConvolutionFilter(...args) { super(); }
}
}

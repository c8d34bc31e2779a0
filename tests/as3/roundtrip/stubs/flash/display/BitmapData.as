package flash.display {
public dynamic class BitmapData implements IBitmapDrawable {
    public function BitmapData(...args) {}
}
}

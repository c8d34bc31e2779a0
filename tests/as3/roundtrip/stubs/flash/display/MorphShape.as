package flash.display {
public dynamic class MorphShape extends DisplayObject {
    public function MorphShape(...args) { super(); }
}
}

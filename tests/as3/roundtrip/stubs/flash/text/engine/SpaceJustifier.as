package flash.text.engine {
public dynamic class SpaceJustifier extends TextJustifier {
    public function SpaceJustifier(...args) { super(); }
}
}

package flash.events {
public dynamic class TextEvent extends Event {
    public function TextEvent(...args) { super(null); }
}
}

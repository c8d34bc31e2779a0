package flash.events {
public dynamic class ShaderEvent extends Event {
    public function ShaderEvent(...args) { super(null); }
}
}

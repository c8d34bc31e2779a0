package flash.text {
import flash.events.EventDispatcher;
public dynamic class StyleSheet extends EventDispatcher {
    public function StyleSheet(...args) { super(); }
}
}

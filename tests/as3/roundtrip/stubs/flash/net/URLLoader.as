package flash.net {
import flash.events.EventDispatcher;
public dynamic class URLLoader extends EventDispatcher {
    public function URLLoader(...args) { super(); }
}
}

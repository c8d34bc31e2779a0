package flash.net {
import flash.events.EventDispatcher;
public dynamic class FileReference extends EventDispatcher {
    public function FileReference(...args) { super(); }
}
}

package flash.net {
import flash.events.EventDispatcher;
public dynamic class FileReferenceList extends EventDispatcher {
    public function FileReferenceList(...args) { super(); }
}
}

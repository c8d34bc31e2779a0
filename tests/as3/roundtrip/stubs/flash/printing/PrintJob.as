package flash.printing {
import flash.events.EventDispatcher;
public dynamic class PrintJob extends EventDispatcher {
    public function PrintJob(...args) { super(); }
}
}

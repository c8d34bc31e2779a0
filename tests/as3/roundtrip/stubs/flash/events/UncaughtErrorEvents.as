package flash.events {
public dynamic class UncaughtErrorEvents extends EventDispatcher {
    public function UncaughtErrorEvents(...args) { super(); }
}
}

package flash.net {
public dynamic class SharedObjectFlushStatus {
    public function SharedObjectFlushStatus(...args) {}
}
}

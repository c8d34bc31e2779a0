package flash.events {
public dynamic class SampleDataEvent extends Event {
    public function SampleDataEvent(...args) { super(null); }
}
}

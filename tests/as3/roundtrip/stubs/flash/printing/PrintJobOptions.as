package flash.printing {
public dynamic class PrintJobOptions {
    public function PrintJobOptions(...args) {}
}
}

package flash.system {
public dynamic class WorkerDomain {
    public function WorkerDomain(...args) {}
}
}

package flash.text.engine {
public dynamic class BreakOpportunity {
    public function BreakOpportunity(...args) {}
}
}

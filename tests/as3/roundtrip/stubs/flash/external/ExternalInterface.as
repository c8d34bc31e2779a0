package flash.external {
public dynamic class ExternalInterface {
    public function ExternalInterface(...args) {}
}
}

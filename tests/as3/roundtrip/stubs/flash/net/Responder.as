package flash.net {
public dynamic class Responder {
    public function Responder(...args) {}
}
}

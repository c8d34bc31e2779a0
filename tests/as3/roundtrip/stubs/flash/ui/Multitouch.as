package flash.ui {
public dynamic class Multitouch {
    public function Multitouch(...args) {}
}
}

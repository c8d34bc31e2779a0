package flash.ui {
public dynamic class KeyLocation {
    public function KeyLocation(...args) {}
}
}

package flash.ui {
public dynamic class Mouse {
    public function Mouse(...args) {}
}
}

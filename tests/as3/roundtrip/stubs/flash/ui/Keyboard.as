package flash.ui {
public dynamic class Keyboard {
    public function Keyboard(...args) {}
}
}

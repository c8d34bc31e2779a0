package flash.text.engine {
public dynamic class TabStop {
    public function TabStop(...args) {}
}
}

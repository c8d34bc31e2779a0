package flash.text.engine {
public dynamic class GroupElement extends ContentElement {
    public function GroupElement(...args) { super(); }
}
}

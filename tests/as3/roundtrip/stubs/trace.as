package {
public function trace(...args):void { return; }
}

package flash.utils {
public function setTimeout(closure:Function, delay:Number, ...args):uint { return 0; }
}

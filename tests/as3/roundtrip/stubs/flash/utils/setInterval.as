package flash.utils {
public function setInterval(closure:Function, delay:Number, ...args):uint { return 0; }
}

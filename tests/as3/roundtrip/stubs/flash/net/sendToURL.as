package flash.net {
public function sendToURL(request:URLRequest):void {  }
}

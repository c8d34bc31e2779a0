package flash.net {
public function navigateToURL(request:URLRequest, window:String = null):void {  }
}

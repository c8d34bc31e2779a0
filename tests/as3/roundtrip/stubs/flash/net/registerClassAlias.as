package flash.net {
public function registerClassAlias(aliasName:String, classObject:Class):void {  }
}

package flash.net {
public function getClassByAlias(aliasName:String):Class { return null; }
}

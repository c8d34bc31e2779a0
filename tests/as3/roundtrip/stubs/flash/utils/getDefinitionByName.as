package flash.utils {
public function getDefinitionByName(name:String):Object { return null; }
}

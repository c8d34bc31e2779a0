package {
public function encodeURI(s:String = "undefined"):String { return null; }
}

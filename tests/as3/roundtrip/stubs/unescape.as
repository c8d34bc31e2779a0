package {
public function unescape(s:String = "undefined"):String { return null; }
}

package {
public function encodeURIComponent(s:String = "undefined"):String { return null; }
}

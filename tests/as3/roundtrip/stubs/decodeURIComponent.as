package {
public function decodeURIComponent(s:String = "undefined"):String { return null; }
}

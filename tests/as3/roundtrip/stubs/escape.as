package {
public function escape(s:String = "undefined"):String { return null; }
}

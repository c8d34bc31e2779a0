package {
public function parseInt(s:String = "NaN", radix:int = 0):Number { return 0; }
}

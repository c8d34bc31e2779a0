package {
public function parseFloat(s:String = "NaN"):Number { return 0; }
}

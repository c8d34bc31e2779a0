package {
public function isFinite(n:Number = 0):Boolean { return false; }
}

package {
public function isNaN(n:Number = 0):Boolean { return false; }
}

package flash.utils {
public function getTimer():int { return 0; }
}

package {
public function isXMLName(s:* = undefined):Boolean { return false; }
}

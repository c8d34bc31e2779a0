package flash.system {
public function fscommand(command:String, args:String = ""):void {  }
}

package flash.profiler {
public function showRedrawRegions(on:Boolean, color:uint = 0xFF0000):void {  }
}

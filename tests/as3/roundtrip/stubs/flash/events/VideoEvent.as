package flash.events {
public dynamic class VideoEvent extends Event {
    public function VideoEvent(...args) { super(null); }
}
}

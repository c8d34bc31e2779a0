package flash.net {
public dynamic class FileFilter {
    public function FileFilter(...args) {}
}
}

package {
public final dynamic class Date {
    public static function parse(s:*):Number { return 0; }
    public static function UTC(year:*, month:*, date:* = 1, hours:* = 0, minutes:* = 0, seconds:* = 0, ms:* = 0, ...rest):Number { return 0; }
    public function Date(year:* = undefined, month:* = undefined, date:* = undefined, hours:* = undefined, minutes:* = undefined, seconds:* = undefined, ms:* = undefined) {}
}
}

package flash.globalization {
public class CurrencyParseResult {
    public function CurrencyParseResult(...args) {}
    public function get currencyString():String { return null; }
    public function get value():Number { return 0; }
}
}

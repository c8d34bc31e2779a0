package {
public final class Math {
    public static const E:Number = 2.718281828459045;
    public static const LN10:Number = 2.302585092994046;
    public static const LN2:Number = 0.6931471805599453;
    public static const LOG10E:Number = 0.4342944819032518;
    public static const LOG2E:Number = 1.442695040888963387;
    public static const PI:Number = 3.141592653589793;
    public static const SQRT1_2:Number = 0.7071067811865476;
    public static const SQRT2:Number = 1.4142135623730951;
    public static function abs(x:Number):Number { return 0; }
    public static function acos(x:Number):Number { return 0; }
    public static function asin(x:Number):Number { return 0; }
    public static function atan(x:Number):Number { return 0; }
    public static function atan2(y:Number, x:Number):Number { return 0; }
    public static function ceil(x:Number):Number { return 0; }
    public static function cos(x:Number):Number { return 0; }
    public static function exp(x:Number):Number { return 0; }
    public static function floor(x:Number):Number { return 0; }
    public static function log(x:Number):Number { return 0; }
    public static function max(x:Number = -Infinity, y:Number = -Infinity, ...rest):Number { return 0; }
    public static function min(x:Number = Infinity, y:Number = Infinity, ...rest):Number { return 0; }
    public static function pow(x:Number, y:Number):Number { return 0; }
    public static function random():Number { return 0; }
    public static function round(x:Number):Number { return 0; }
    public static function sin(x:Number):Number { return 0; }
    public static function sqrt(x:Number):Number { return 0; }
    public static function tan(x:Number):Number { return 0; }
}
}

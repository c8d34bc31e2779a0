#pragma once
// The one way movie text and numbers enter a rebuild script. Every script
// is pure ASCII, so a label or a script body can never end its string
// literal, start a new statement or smuggle a line terminator.
#include <string>
#include <string_view>

namespace tarnel {

// A double-quoted JavaScript string literal of movie text. The text is read
// as UTF-8 where it is valid; any other byte stands for itself (Latin-1).
// Backslash, both quotes, LF, CR and TAB get their short escapes; other
// control characters, U+2028, U+2029 and everything outside ASCII are
// written as \uXXXX (surrogate pairs above U+FFFF).
std::string JsString(std::string_view text);

// A number as the standard stream's general format writes it (six
// significant digits), never "nan", "inf" or "-0": those become 0.
std::string JsNumber(double value);
// Three decimals, with the same guard.
std::string JsFixed3(double value);

// A file name as one URI path segment: unreserved characters stay, every
// other byte becomes %XX.
std::string UriSegment(std::string_view name);

} // namespace tarnel

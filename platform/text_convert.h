#pragma once
// Conversion between the engine's 8-bit strings (UTF-8) and UTF-16.
// Malformed input never fails: each bad sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace tarnel {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

} // namespace tarnel

#pragma once
// Text of an SVG file built in memory. Formats are written with "\n" line
// ends; each becomes CR LF as it is appended, as text-mode output would.
#include <cstdarg>
#include <string>

namespace tarnel {

class SvgText {
public:
    void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    const std::string& str() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace tarnel

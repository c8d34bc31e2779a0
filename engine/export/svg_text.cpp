/*
 * Add formats into a 256-byte stack buffer, or into a heap buffer sized from the first pass when
 * the output is longer, then appends it with CR before each LF.
 */
#include "engine/export/svg_text.h"

#include <cstdio>
#include <vector>

namespace tarnel {

void SvgText::Add(const char* fmt, ...) {
    char small[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // One vsnprintf uses up a va_list, so the copy feeds the second pass.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    const char* p = small;
    std::vector<char> big;
    if (static_cast<size_t>(n) >= sizeof small) {
        big.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        p = big.data();
    }
    va_end(again);
    for (const char* end = p + n; p < end; ++p) {
        if (*p == '\n') text_ += '\r';
        text_ += *p;
    }
}

} // namespace tarnel

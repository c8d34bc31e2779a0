/*
 * Maps movie text to printable ASCII for the listings.
 */
#include "cli/item_lists.h"

namespace tarnel::cli {

std::string Printable(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        // The three UTF-8 bytes of U+FFFD become one '?', and i skips past the other two.
        if (ch == 0xEF && s.compare(i, 3, "\xEF\xBF\xBD") == 0) {
            out += '?';
            i += 2;
            continue;
        }
        out += (ch < 0x20 || ch >= 0x7f) ? '?' : static_cast<char>(ch);
    }
    return out;
}

} // namespace tarnel::cli

#pragma once
// Checks on decompiled text shared by the decompiler tests.
#include <string>

namespace tarnel::test {

// Whether { and } pair up outside string literals and comments.
inline bool BracesBalanced(const std::string& text) {
    long depth = 0;
    bool inString = false, inComment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inComment) {
            if (c == '\n') inComment = false;
            continue;
        }
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') inComment = true;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return false;
            i = end + 1;
        } else if (c == '{') ++depth;
        else if (c == '}' && --depth < 0) return false;
    }
    return depth == 0 && !inString;
}

} // namespace tarnel::test

#include "index/call_finder.h"

#include <array>

namespace tarnel::index {
namespace {

// Matched on the last name of a dotted chain (receiver.load(...)).
constexpr std::array<std::string_view, 13> kCalls = {
    "getURL",     "loadMovie", "loadMovieNum", "loadVariables", "loadVariablesNum", "navigateToURL", "sendToURL",
    "URLRequest", "fscommand", "load",         "loadClip",      "sendAndLoad",      "loadPolicyFile"};
// Matched on the last two names.
constexpr std::array<std::string_view, 2> kBridge = {"ExternalInterface.call", "ExternalInterface.addCallback"};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Reads a literal starting at its quote; returns the index after it.
size_t ReadLiteral(std::string_view s, size_t i, std::string* out) {
    const char quote = s[i++];
    for (; i < s.size() && s[i] != quote; ++i) {
        char c = s[i];
        if (c == '\n') return i; // an unterminated literal ends with its line
        if (c == '\\' && i + 1 < s.size()) {
            c = s[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        if (out) out->push_back(c);
    }
    return i < s.size() ? i + 1 : i;
}

// The function a name chain ending before `end` calls, or "" when none we look for.
std::string_view KnownCall(std::string_view s, size_t end) {
    size_t start = end;
    while (start > 0 && (IsNameChar(s[start - 1]) || s[start - 1] == '.')) --start;
    const std::string_view chain = s.substr(start, end - start);
    for (std::string_view b : kBridge)
        if (chain.ends_with(b) && (chain.size() == b.size() || chain[chain.size() - b.size() - 1] == '.')) return b;
    const size_t dot = chain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? chain : chain.substr(dot + 1);
    for (std::string_view c : kCalls)
        if (last == c) return c;
    return {};
}

} // namespace

std::vector<FoundCall> FindCalls(std::string_view s) {
    std::vector<FoundCall> found;
    // Open calls we look for, by their parenthesis depth; literals go to the
    // innermost open call when they sit directly in its argument list.
    struct Open {
        std::string_view function;
        int depth;
    };
    std::vector<Open> open;
    int depth = 0, line = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i + 1 < s.size() && s[i + 1] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            std::string literal;
            const size_t next = ReadLiteral(s, i, &literal);
            if (!open.empty() && open.back().depth == depth)
                found.push_back({std::string(open.back().function), std::move(literal), line});
            i = next - 1;
        } else if (c == '(') {
            size_t end = i;
            while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
            ++depth;
            const std::string_view function = KnownCall(s, end);
            if (!function.empty()) open.push_back({function, depth});
        } else if (c == ')') {
            if (!open.empty() && open.back().depth == depth) open.pop_back();
            if (depth > 0) --depth;
        }
    }
    return found;
}

} // namespace tarnel::index

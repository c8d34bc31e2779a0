#pragma once
// The string arguments of URL and bridge calls in decompiled ActionScript:
// what a movie loads, where it sends the user, what it asks of its page.
#include <string>
#include <string_view>
#include <vector>

namespace tarnel::index {

struct FoundCall {
    std::string function; // "getURL", "URLRequest", "ExternalInterface.call", "load", ...
    std::string argument; // one string literal among the call's own arguments, unescaped
    int line = 0;         // from 1
};

// Every literal passed straight to one of the known calls, in text order. A
// literal nested in another call belongs to that call only, so
// navigateToURL(new URLRequest("u")) gives one URLRequest row.
std::vector<FoundCall> FindCalls(std::string_view script);

} // namespace tarnel::index

#pragma once
// What a recompiled class must keep of the class it was decompiled from: its
// traits (kinds and names, with constant values), and for each method the
// names it calls or constructs and the constants it pushes. Compared as sorted
// lists, so that a different but equivalent code layout still matches.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tarnel::test {

struct MethodSummary {
    std::vector<std::string> calls;     // "call trace", "new RangeError", "super describe"
    std::vector<std::string> constants; // "string \"a\"", "number 2.5", "default 29"
};

struct ClassSummary {
    std::string qualifiedName;
    std::vector<std::string> traits;              // "static const LIMIT = 48611", "get label"
    std::map<std::string, MethodSummary> methods; // by "constructor", "static initialiser", trait text
};

// Summaries of every class of an ABC block, in class order. Nested functions
// count towards the method that creates them.
bool SummariseAbc(std::span<const uint8_t> block, std::vector<ClassSummary>& out, std::string& error);

// Every difference between two summaries of the same class, one per line;
// empty when they agree.
std::string SummaryDifference(const ClassSummary& original, const ClassSummary& recompiled);

} // namespace tarnel::test

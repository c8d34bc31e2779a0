// The calls the collection index records: which literals count as a call's
// own arguments, and which names count as calls.
#include <gtest/gtest.h>

#include "index/call_finder.h"

namespace tarnel::index {
namespace {

struct Case {
    const char* script;
    std::vector<std::pair<std::string, std::string>> calls; // function, argument
};

class FindCallsTest : public ::testing::TestWithParam<Case> {};

TEST_P(FindCallsTest, FindsTheLiteralsOfKnownCalls) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const FoundCall& c : FindCalls(GetParam().script)) found.emplace_back(c.function, c.argument);
    EXPECT_EQ(found, GetParam().calls) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FindCallsTest,
    ::testing::Values(Case{"getURL(\"http://a.example/\", \"_blank\");",
                           {{"getURL", "http://a.example/"}, {"getURL", "_blank"}}},
                      // The nested request owns the literal; the outer call has none of its own.
                      Case{"navigateToURL(new URLRequest(\"http://b.example/\"), \"_self\");",
                           {{"URLRequest", "http://b.example/"}, {"navigateToURL", "_self"}}},
                      Case{"flash.external.ExternalInterface.call(\"window.open\", 'x\\'y');",
                           {{"ExternalInterface.call", "window.open"}, {"ExternalInterface.call", "x'y"}}},
                      Case{"_loc1_.load(new URLRequest(\"a.swf\"));\nmc.loadMovie(base + \"b.swf\");",
                           {{"URLRequest", "a.swf"}, {"loadMovie", "b.swf"}}},
                      // Names that only end like a call, literals outside calls and comments are not calls.
                      Case{"mygetURL(\"no\"); trace(\"getURL(\\\"no\\\")\"); // getURL(\"no\")\nvar u = \"no\";", {}},
                      Case{"loadVariablesNum (\"vars.txt\", 0);", {{"loadVariablesNum", "vars.txt"}}},
                      // A call cut short by the end of the text keeps what it had.
                      Case{"getURL(\"unterminated", {{"getURL", "unterminated"}}}));

TEST(FindCalls, LinesCountFromOne) {
    const auto calls = FindCalls("\n//frame 1\nstop();\nfscommand(\"quit\");\n");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, 4);
}

} // namespace
} // namespace tarnel::index

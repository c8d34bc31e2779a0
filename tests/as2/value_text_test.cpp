/*
 * Tests the helpers that turn values into ActionScript source. NumberText gives the shortest text
 * that reads back as the same double, with NaN and the infinities named. QuotedString escapes what
 * would end or break a literal. MemberByName uses a dot only for plain identifiers. Parenthesize
 * wraps an operand only when its operator binds more loosely than the place it goes.
 */
#include "engine/as2/value_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

namespace tarnel {
namespace {

TEST(NumberText, ShortestRoundTripForms) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e21, "1e21"},
        {1e-5, "1e-5"},
        {0.1, "0.1"},
        {4294967295.0, "4294967295"},
        {-7.0, "-7"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.v), c.text) << c.text;
}

TEST(NumberText, ReadsBackToTheSameValue) {
    // The last literal has no exact double and rounds when parsed, so the test compares against
    // that rounded value.
    for (double v : {123456789.125, 5e-324, 1.7976931348623157e308, 0.000123, 9007199254740993.0}) {
        EXPECT_EQ(std::strtod(NumberText(v).c_str(), nullptr), v) << NumberText(v);
    }
}

TEST(QuotedString, EscapesWhatWouldEndOrBreakTheLiteral) {
    EXPECT_EQ(QuotedString("plain"), "\"plain\"");
    EXPECT_EQ(QuotedString("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
    EXPECT_EQ(QuotedString("a\nb\rc\td"), "\"a\\nb\\rc\\td\"");
    EXPECT_EQ(QuotedString(std::string("x\x01y", 3)), "\"x\\u0001y\"");
    EXPECT_EQ(QuotedString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(MemberByName, DotOnlyForIdentifiers) {
    EXPECT_EQ(MemberByName("o", "x"), "o.x");
    EXPECT_EQ(MemberByName("o", "_x$1"), "o._x$1");
    EXPECT_EQ(MemberByName("o", "x y"), "o[\"x y\"]");
    EXPECT_EQ(MemberByName("a", "0"), "a[\"0\"]");
    EXPECT_EQ(MemberByName("o", ""), "o[\"\"]");
    // A reserved word gets brackets, just like a name that is not an identifier.
    EXPECT_EQ(MemberByName("o", "class"), "o[\"class\"]");
}

TEST(Parenthesize, OnlyWhenLooserThanThePlace) {
    EXPECT_EQ(Parenthesize("b - c", BinaryPrecedence("-"), Precedence::Multiplicative), "(b - c)");
    EXPECT_EQ(Parenthesize("b * c", BinaryPrecedence("*"), Precedence::Additive), "b * c");
    EXPECT_EQ(BinaryPrecedence("instanceof"), Precedence::Relational);
    // An unknown operator ranks as Primary, so Parenthesize never wraps it.
    EXPECT_EQ(BinaryPrecedence("foo"), Precedence::Primary);
}

} // namespace
} // namespace tarnel

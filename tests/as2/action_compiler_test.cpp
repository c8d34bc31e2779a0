// The ActionScript 1/2 compiler: source to the expected actions, source that
// decompiles back to the same (or equivalent) source, and bad source that
// gets an error at its place.
#include "engine/as2/compile/script_compiler.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "as2/action_assembler.h"
#include "engine/as2/action_decompiler.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;
using compile::CompileActions;
using compile::CompileError;

// Compiles at the given version, 10 by default. A failure is only a nonfatal expectation that
// reports the source and error text. The function still returns whatever out holds, so a caller
// comparing bytes fails too rather than stopping.
std::vector<uint8_t> Compiled(const std::string& source, uint8_t version = 10) {
    std::vector<uint8_t> out;
    CompileError error;
    EXPECT_TRUE(CompileActions(source, {.swfVersion = version}, out, error)) << source << "\n" << error.Text();
    return out;
}

std::string RoundTrip(const std::string& source, uint8_t version = 10) {
    return DecompileActions(Compiled(source, version), {.swfVersion = version}).text;
}

// Source that the decompiler prints back unchanged.
TEST(CompileActions, DecompilesToTheSameSource) {
    const char* const cases[] = {
        "a = 1;\n",
        "a = \"it's \\\"q\\\"\\n\\\\\";\n",
        "a = b + c * (d - e) / f % g;\n",
        "a = (b + c) * d;\n",
        "a = b << 2 | c >> 1 & d ^ e >>> 3;\n",
        "a = b == c && d != e || f === g && h !== i;\n",
        "a = b < c;\nd = e > f;\ng = h <= i;\nj = k >= l;\n",
        "a = b ? c : d;\n",
        "a = !b;\nc = typeof d;\n",
        "a = null;\nb = undefined;\nc = true;\nd = false;\n",
        "a = 2.5;\nb = -7;\nc = 1e21;\nd = NaN;\ne = -Infinity;\n",
        "a += 2;\nb -= c;\nd *= 3;\ne++;\nf--;\n",
        "o.p = 1;\no[\"x y\"] = 2;\no[k] = 3;\no.p.q += 4;\n",
        "trace(a.b.c);\n",
        "f(1, \"two\", three);\n",
        "o.m(1, 2);\n",
        "a = new Object();\nb = new Array(1, 2);\nc = new a.b.C(3);\n",
        "a = [1, 2, 3];\n",
        "delete o.p;\ndelete x;\n",
        "var a = 1;\nvar b;\n",
        "if (a) {\n\tb();\n}\n",
        "if (a == 1) {\n\tb();\n} else {\n\tc();\n}\n",
        "if (a) {\n\tb();\n} else if (c) {\n\td();\n} else {\n\te();\n}\n",
        "while (a < 10) {\n\ta++;\n}\n",
        "do {\n\ta++;\n} while (a < 10);\n",
        "for (var i = 0; i < 10; i++) {\n\ttrace(i);\n}\n",
        "for (var k in o) {\n\ttrace(k);\n}\n",
        "for (k in o) {\n\ttrace(k);\n}\n",
        "while (true) {\n\tif (a) {\n\t\tbreak;\n\t}\n\tb();\n}\n",
        "for (var i = 0; i < 10; i++) {\n\tif (i == 3) {\n\t\tcontinue;\n\t}\n\ttrace(i);\n}\n",
        ("switch (a) {\n\tcase 1:\n\t\ttrace(\"one\");\n\t\tbreak;\n\tcase 2:\n\tcase "
         "3:\n\t\ttrace(\"two\");\n\t\tbreak;\n"
         "\tdefault:\n\t\ttrace(\"other\");\n}\n"),
        "function f(a, b) {\n\treturn a + b;\n}\n",
        "function g() {\n\tvar _local2 = 2;\n\treturn _local2 * this.x;\n}\n",
        "o.onPress = function() {\n\ttrace(this);\n};\n",
        "try {\n\ta();\n} catch (e) {\n\ttrace(e);\n} finally {\n\tb();\n}\n",
        "throw new Error(\"x\");\n",
        "with (mc) {\n\tgotoAndStop(3);\n}\n",
        "tellTarget(\"/mc\") {\n\tplay();\n}\n",
        "ifFrameLoaded(5) {\n\tgotoAndPlay(2);\n}\n",
        "gotoAndPlay(\"intro\");\ngotoAndStop(frame + 1);\nnextFrame();\nprevFrame();\nstop();\nplay();\n",
        "getURL(\"http://example.com/\", \"_blank\");\n",
        "a = eval(\"/mc:x\");\nset(\"/mc:y\", 2);\n",
        "setProperty(\"mc\", _alpha, 50);\na = getProperty(\"mc\", _x);\n_x = 5;\n",
        "duplicateMovieClip(\"a\", \"b\", 16385);\nremoveMovieClip(\"b\");\n",
        "startDrag(\"mc\", true, 0, 0, 100, 100);\nstopDrag();\n",
        "a = int(random(10)) + getTimer();\nb = substring(s, 1, 2);\nc = chr(ord(\"A\"));\n",
        "a = b add c;\nd = b eq c;\n",
        "a = b % c - d / e * f;\na = (b & c | d ^ e) << 1 >> 2 >>> 3;\na = b === c;\na = b > c;\n",
        "a = b lt c;\na = b gt c;\na = typeof b;\na = !b;\n",
        "a = length(s) + mblength(s);\na = mbsubstring(s, 1, 2);\na = mbchr(mbord(\"A\"));\na = targetPath(mc);\n",
        "toggleHighQuality();\nstopAllSounds();\ntrace(\"x\");\n",
        "a = b instanceof C;\n",
        "super.f(1);\n",
        "_global.a.C extends B;\n",
        "a.C implements I, J;\n",
        "a = function() {\n\treturn arguments.length;\n};\n",
        "o.f = function(a, c, d) {\n\tfor (var _local4 = 1; _local4 <= a; _local4++) {\n\t\tx = this.g(a, c ? d.r : c, "
        "d);\n\t}\n};\n",
        "x = this.g(a, c ? d.r : c, d);\n",
    };
    for (const char* source : cases) EXPECT_EQ(RoundTrip(source), source) << source;
}

// Codes used below.
enum : uint8_t {
    // The action codes as they appear in the byte stream. The expected bytes built with Asm are
    // compared with the compiler's output byte for byte.
    kPlay = 0x06,
    kNot = 0x12,
    kPop = 0x17,
    kGetVariable = 0x1C,
    kSetVariable = 0x1D,
    kTrace = 0x26,
    kCallFunction = 0x3D,
    kReturn = 0x3E,
    kDefineLocal = 0x3C,
    kAdd2 = 0x47,
    kEquals2 = 0x49,
    kGetMember = 0x4E,
    kEnumerate2 = 0x55,
    kStrictEquals = 0x66,
    kGreater = 0x67,
    kGotoLabel = 0x8C,
    kGetUrl2 = 0x9A,
};

// The bytes of s followed by a zero byte, the operand form GotoLabel takes here. For example,
// "intro" gives six bytes.
std::vector<uint8_t> Label(const std::string& s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

// Source to the exact actions (strings go through the constant pool).
TEST(CompileActions, WritesTheExpectedActions) {
    // The version defaults to 10, so only the SWF 6 and SWF 4 cases give it.
    struct Case {
        const char* source;
        Asm expected;
        uint8_t version = 10;
    };
    // In the expected pools, strings are listed in the order they are first pushed, and C(n)
    // pushes pool entry n. Reordering a pool changes every C operand and fails the byte
    // comparison.
    Case cases[] = {
        {"a = b + 1;",
         Asm().Constants({"a", "b"}).Push({C(0), C(1)}).Op(kGetVariable).Push({I(1)}).Op(kAdd2).Op(kSetVariable)},
        {"gotoAndPlay(\"intro\");", Asm().Op(kGotoLabel, Label("intro")).Op(kPlay)},
        {"gotoAndStop(3);", Asm().GotoFrame(2)},
        // The GetURL2 flag byte: the method in its low bits, 0x40 a clip as target, 0x80 variables.
        {"loadMovie(u, \"mc\", \"POST\");",
         Asm().Constants({"u", "mc"}).Push({C(0)}).Op(kGetVariable).Push({C(1)}).Op(kGetUrl2, {0x42})},
        {"loadVariablesNum(\"v.txt\", 2, \"GET\");",
         Asm().Constants({"v.txt", "_level2"}).Push({C(0), C(1)}).Op(kGetUrl2, {0x81})},
        {"loadVariables(\"v.txt\", mc);",
         Asm().Constants({"v.txt", "mc"}).Push({C(0), C(1)}).Op(kGetVariable).Op(kGetUrl2, {0xC0})},
        {"unloadMovieNum(1);", Asm().Constants({"", "_level1"}).Push({C(0), C(1)}).Op(kGetUrl2, {0x00})},
        {"getURL(u);", Asm().Constants({"u", ""}).Push({C(0)}).Op(kGetVariable).Push({C(1)}).Op(kGetUrl2, {0x00})},
        {"if (a > 1) { trace(a); }", Asm()
                                         .Constants({"a"})
                                         .Push({C(0)})
                                         .Op(kGetVariable)
                                         .Push({I(1)})
                                         .Op(kGreater)
                                         .Op(kNot)
                                         .If("end")
                                         .Push({C(0)})
                                         .Op(kGetVariable)
                                         .Op(kTrace)
                                         .Label("end")},
        {"for (var k in o) { trace(k); }", Asm()
                                               .Constants({"o", "k"})
                                               .Push({C(0)})
                                               .Op(kGetVariable)
                                               .Op(kEnumerate2)
                                               .Label("head")
                                               .StoreRegister(0)
                                               .Push({Null()})
                                               .Op(kEquals2)
                                               .If("leave")
                                               .Push({C(1), R(0)})
                                               .Op(kDefineLocal)
                                               .Push({C(1)})
                                               .Op(kGetVariable)
                                               .Op(kTrace)
                                               .Jump("head")
                                               .Label("leave")},
        {"switch (a) { case 1: trace(1); }", Asm()
                                                 .Constants({"a"})
                                                 .Push({C(0)})
                                                 .Op(kGetVariable)
                                                 .StoreRegister(0)
                                                 .Push({I(1)})
                                                 .Op(kStrictEquals)
                                                 .If("c1")
                                                 .Jump("end")
                                                 .Label("c1")
                                                 .Push({I(1)})
                                                 .Op(kTrace)
                                                 .Label("end")},
        // SWF 7: parameters and this in registers, unused arguments and super suppressed.
        {"function f(x) { return this[x]; }", Asm()
                                                  .DefineFunction2("f", 3, 0x2900 | 0x0100, {{2, "x"}}, "end")
                                                  .Push({R(1), R(2)})
                                                  .Op(kGetMember)
                                                  .Op(kReturn)
                                                  .Label("end")},
        // SWF 6: DefineFunction, names.
        {"function f(x) { return x; }",
         Asm()
             .Constants({"x"})
             .DefineFunction("f", {"x"}, "end")
             .Push({C(0)})
             .Op(kGetVariable)
             .Op(kReturn)
             .Label("end"),
         6},
        {"f(1, 2);", Asm().Constants({"f"}).Push({I(2), I(1), I(2), C(0)}).Op(kCallFunction).Op(kPop)},
        // Before version 5 numbers are floats and there is no pool.
        {"a = 2;", Asm().Push({S("a"), F(2.0f)}).Op(kSetVariable), 4},
    };
    // The whole expected byte string must match, pool included. Each case is compiled at its own
    // version.
    for (Case& c : cases) EXPECT_EQ(Compiled(c.source, c.version), c.expected.Bytes()) << c.source;
}

// Actions as other tools write them, whose meaning a look-alike would change:
// the decompiler prints a form that compiles back to the very same actions.
TEST(CompileActions, ForeignActionsComeBackExactly) {
    // Codes used only by this test's hand-built lists.
    constexpr uint8_t kAdd = 0x0A, kEquals = 0x0E, kLess = 0x0F, kAnd = 0x10, kOr = 0x11, kGetProperty = 0x22,
                      kCastOp = 0x2B, kDelete2 = 0x3B, kDup = 0x4C, kSwap = 0x4D, kIncrement = 0x50, kThrow = 0x2A,
                      kGotoFrame2 = 0x9F;
    struct Case {
        const char* name;
        std::function<void(Asm&)> build;
        const char* text;
        uint8_t version = 8;
        bool exact = true; // else the compiled form may differ but prints the same
    };
    // Pushes pool entry pooled and reads that variable. It returns the same Asm so a chain can go
    // on.
    const auto get = [](Asm& a, uint8_t pooled) -> Asm& { return a.Push({C(pooled)}).Op(kGetVariable); };
    const Case cases[] = {
        {"x++ as a value: the old value duplicated under the stored one",
         [&](Asm& a) {
             // Trace of the stack: get n gives [n]; Dup gives [n, n]; Increment gives [n, n+1];
             // pushing "n" gives [n, n+1, "n"]; Swap gives [n, "n", n+1]; SetVariable leaves [n],
             // so the old value is traced.
             a.Constants({"n"});
             get(a, 0).Op(kDup).Op(kIncrement).Push({C(0)}).Op(kSwap).Op(kSetVariable).Op(kTrace);
         },
         "trace(n++);\n"},
        {"x++ as a value: the old value read before the step",
         [&](Asm& a) {
             // The stack is [n, "n", n], then [n, "n", n+1] after Increment, and SetVariable
             // leaves the old n. The text is the same as the case above, but the compiler writes
             // the Dup form, so only the text is compared.
             a.Constants({"n"});
             get(a, 0).Push({C(0)});
             get(a, 0).Op(kIncrement).Op(kSetVariable).Op(kTrace);
         },
         "trace(n++);\n", 8, false},
        {"a function found by a name the compiler takes for an action",
         [](Asm& a) {
             // The stack holds 3, the count 1 and the name. Printing plain gotoAndStop(3) would
             // compile to a frame action, not this call, hence the eval form.
             a.Constants({"gotoAndStop"}).Push({I(3), I(1), C(0)}).Op(kCallFunction).Op(kPop);
         },
         "eval(\"gotoAndStop\")(3);\n"},
        {"a function called with no this",
         [](Asm& a) {
             a.Constants({"f"}).Push({I(0), C(0)}).Op(kGetVariable).Push({Undef()}).Op(0x52).Op(kPop);
         },
         "(f)();\n"},
        {"a property named by a string with a leading 0 (octal to the player)",
         [](Asm& a) {
             a.Constants({"/", "013"}).Push({C(0), C(1)}).Op(kGetProperty).Op(kTrace);
         },
         "trace(getProperty(\"/\", \"013\"));\n"},
        {"a dotted variable path: the player's path lookup, not member access",
         [&](Asm& a) {
             // One pooled string serves the read, the set and the delete, so all three statements
             // must keep the dotted name as a string.
             a.Constants({"o.a"});
             get(a, 0).Op(kTrace);
             a.Push({C(0), I(1)}).Op(kSetVariable);
             a.Push({C(0)}).Op(kDelete2).Op(kTrace);
         },
         "trace(eval(\"o.a\"));\nset(\"o.a\", 1);\ntrace(delete eval(\"o.a\"));\n"},
        {"a property's name as a variable: looked up in scope, a with block's object first",
         [&](Asm& a) {
             // Writing _x bare would give the property form seen in the first test, so the string
             // is kept through eval and set.
             a.Constants({"_x"});
             get(a, 0).Op(kTrace);
             a.Push({C(0), I(50)}).Op(kSetVariable);
         },
         "trace(eval(\"_x\"));\nset(\"_x\", 50);\n"},
        {"Flash 4's untyped operators in a later movie",
         [&](Asm& a) {
             a.Constants({"a", "b"});
             // Five operators over the same pair a, b in this order. Each gives one trace
             // statement, matching the expected text line for line.
             for (uint8_t code : {kLess, kEquals, kAdd, kAnd, kOr}) {
                 get(a, 0);
                 get(a, 1).Op(code).Op(kTrace);
             }
         },
         "trace(flash4Less(a, b));\ntrace(flash4Equals(a, b));\ntrace(flash4Add(a, b));\ntrace(a and b);\n"
         "trace(a or b);\n"},
        {"Flash 4's operators in a Flash 4 movie stay plain",
         [](Asm& a) {
             // At version 4 there is no pool: S pushes the literal strings. Less and And print as
             // the ordinary < and &&.
             a.Push({S("a")}).Op(kGetVariable).Push({S("b")}).Op(kGetVariable).Op(kLess);
             a.Push({S("c")}).Op(kGetVariable).Op(kAnd).Op(kTrace);
         },
         "trace(a < b && c);\n", 4},
        {"a frame counted from a scene's start (scene bias)",
         [&](Asm& a) {
             // The last two operand bytes are the bias, low byte first. 13,0 prints as 13 and 0,1
             // as 256. The first byte 3 prints gotoAndPlay and 2 prints gotoAndStop.
             a.Constants({"n"});
             get(a, 0).Op(kGotoFrame2, {3, 13, 0});
             get(a, 0).Op(kGotoFrame2, {2, 0, 1});
         },
         "gotoAndPlay(13, n);\ngotoAndStop(256, n);\n"},
        {"a frame given as a clip path or a number in a string",
         [](Asm& a) {
             // With no bias, the pushed string is printed as the frame argument unchanged. Flag 0
             // prints gotoAndStop and 1 prints gotoAndPlay.
             a.Constants({"/:3", "7"}).Push({C(0)}).Op(kGotoFrame2, {0});
             a.Push({C(1)}).Op(kGotoFrame2, {1});
         },
         "gotoAndStop(\"/:3\");\ngotoAndPlay(\"7\");\n"},
        {"a cast, null for a value of another type",
         [&](Asm& a) {
             // C is pushed before o, and the text puts the object on the left of "as".
             a.Constants({"C", "o"});
             get(a, 0);
             get(a, 1).Op(kCastOp).Op(kTrace);
         },
         "trace(o as C);\n"},
        {"a catch into a register",
         [](Asm& a) {
             // The caught value lands in register 0, which is printed as _local0 both in the catch
             // clause and in its body.
             a.TryRegister(0, "t", "c", "c").Push({I(1)}).Op(kThrow).Label("t").Push({R(0)}).Op(kTrace).Label("c");
         },
         "try {\n\tthrow 1;\n} catch (_local0) {\n\ttrace(_local0);\n}\n"},
        {"_root, _parent and _global preloaded in registers",
         [](Asm& a) {
             // Registers 1 to 3 are traced in order. The expected text shows the flags preloading
             // them with _root, _parent and _global.
             a.DefineFunction2("f", 4, 0x6A00 | 0x8000 | 0x0001, {}, "e").Push({R(1)}).Op(kTrace).Push({R(2)});
             a.Op(kTrace).Push({R(3)}).Op(kTrace).Label("e");
         },
         "function f() {\n\ttrace(_root);\n\ttrace(_parent);\n\ttrace(_global);\n}\n"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.build(a);
        EXPECT_EQ(DecompileActions(a.Bytes(), {.swfVersion = c.version}).text, c.text) << c.name;
        if (c.exact) EXPECT_EQ(Compiled(c.text, c.version), a.Bytes()) << c.name;
        else EXPECT_EQ(RoundTrip(c.text, c.version), c.text) << c.name;
    }
}

// Positions are line:column and counted from 1. For example, "a = ;" reports 1:5, the column of
// the semicolon.
TEST(CompileActions, BadSourceGetsItsPlace) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"a = ;", "1:5: expected an expression but found ';'"},
        {"try {} catch (e) {} catch (f:Error) {}",
         "1:21: this catch is never reached: the one before catches everything"},
        {"if (a) {\n\tb();\n", "3:1: expected '}' but found the end of the script"},
        {"x = \"abc", "1:5: string is not closed"},
        {"a = 1 b = 2;", "1:7: expected ';' but found 'b'"},
        {"/* open", "1:1: comment is not closed"},
        {"a = 3 @ 4;", "1:7: unexpected character '@'"},
        {"1 = a;", "1:3: the left side of '=' cannot be assigned"},
        {"break;", "1:1: break outside a loop or switch"},
        {"while (a) {\n\tfunction f() {\n\t\tcontinue;\n\t}\n}", "3:3: continue outside a loop"},
        {"trace(1, 2);", "1:6: trace takes 1 argument, not 2"},
        {"getURL(\"a\", \"b\", \"PUT\");", "1:18: the method is \"GET\" or \"POST\""},
        {"var if = 1;", "1:5: expected a variable name but found 'if'"},
        {"on (release) {\n}", "1:1: a handler (on) belongs to a button or a placed clip, not to a frame script"},
        {"onClipEvent (blink) {\n}", "1:1: a handler (onClipEvent) belongs"},
        {"switch (a) { default: default: }", "1:23: a switch has one default"},
        {"a = \"caf\xC3\xA9\xE2\x82\xAC\";", "1:1: a movie of version 5 stores strings in Latin-1"},
    };
    for (const auto& c : cases) {
        // Out starts non-empty, so the empty check below proves a failed compile clears it and
        // does not leave stale bytes.
        std::vector<uint8_t> out{1, 2, 3};
        CompileError error;
        // Only the Latin-1 case, found by its message, needs version 5. Every other case compiles
        // at 10.
        const uint8_t version = std::string(c.error).find("version 5") != std::string::npos ? 5 : 10;
        EXPECT_FALSE(CompileActions(c.source, {.swfVersion = version}, out, error)) << c.source;
        // rfind at position 0 is a prefix match, so an expected message may stop early, as the
        // onClipEvent one does.
        EXPECT_EQ(error.Text().rfind(c.error, 0), 0u) << c.source << "\n" << error.Text();
        EXPECT_TRUE(out.empty());
    }
}

// Nesting and length that would exhaust the stack are errors, not crashes.
TEST(CompileActions, DeepOrLongSourceIsBounded) {
    std::vector<std::string> sources;
    // Each of these is nested far past any sensible limit. Every one must fail with a "too deep"
    // message rather than overflow the stack.
    sources.push_back("a = " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";");
    sources.push_back(std::string(50000, '{') + std::string(50000, '}'));
    sources.push_back("a = " + std::string(100000, '!') + "b;");
    std::string chain = "a = 1";
    for (int i = 0; i < 100000; ++i) chain += " + 1";
    sources.push_back(chain + ";");
    std::string ifs;
    for (int i = 0; i < 20000; ++i) ifs += "if (a) ";
    sources.push_back(ifs + "b();");
    std::string fns = "f = ";
    for (int i = 0; i < 20000; ++i) fns += "function() { return ";
    // This source is never closed, yet the depth error is expected, not one about the end of the
    // script, so the depth limit is hit before the parser reaches the end.
    sources.push_back(fns);
    for (const std::string& s : sources) {
        std::vector<uint8_t> out;
        CompileError error;
        EXPECT_FALSE(CompileActions(s, {}, out, error)) << s.substr(0, 40);
        EXPECT_NE(error.message.find("too deep"), std::string::npos) << error.Text();
    }
    // Many unclosed headers: each is looked at over a short distance only.
    std::string headers;
    // 100000 unclosed on( and tellTarget( openings. Only failure is checked here, with no message,
    // since the point is that the compile ends.
    for (int i = 0; i < 100000; ++i) headers += "on(tellTarget(";
    {
        std::vector<uint8_t> out;
        CompileError error;
        EXPECT_FALSE(CompileActions(headers, {}, out, error));
    }
    // Long but flat source compiles.
    std::string flat;
    // 5000 flat statements must compile, so the limit is on nesting depth and not on length.
    for (int i = 0; i < 5000; ++i) flat += "a" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    std::vector<uint8_t> out;
    CompileError error;
    EXPECT_TRUE(CompileActions(flat, {}, out, error)) << error.Text();
}

// What compiles to something else decompiles to equivalent source.
TEST(CompileActions, DecompilesToEquivalentSource) {
    // Each case pairs source with the normal form its compiled bytes print as. Running that output
    // through RoundTrip again would give it unchanged.
    const struct {
        const char* source;
        const char* decompiled;
        uint8_t version = 10;
    } cases[] = {
        {"x = -y;", "x = 0 - y;\n"},
        {"if (!(a < b)) { f(); }", "if (a >= b) {\n\tf();\n}\n"},
        {"for (;;) { f(); }", "while (true) {\n\tf();\n}\n"},
        {"var a = 1, b = a;", "var a = 1;\nvar b = a;\n"},
        {"a = 0x10 + .5 + 1e3;", "a = 16 + 0.5 + 1000;\n"},
        {"a = 'single';", "a = \"single\";\n"},
        {"x = y = 3;", "y = _local0 = 3;\nx = _local0;\n"},
        {"import a.b.C;\nx = new C();", "x = new a.b.C();\n"},
        {"o.onLoad = function(a:Number, b):Void { var c:String = \"s\"; };",
         "o.onLoad = function(a, b) {\n\tvar c = \"s\";\n};\n"},
        {"function f() { return arguments[0] + this.x; }", "function f() {\n\treturn arguments[0] + this.x;\n}\n", 6},
        {"#initclip\ntrace(1);\n#endinitclip", "trace(1);\n"},
        {"a = b\nc = d", "a = b;\nc = d;\n"},
        // Typed catches try each type in turn; with no untyped one the value is thrown on.
        {"try { f(); } catch (e:String) { g(e); } catch (n:a.Num) { h(n); } catch (x) { k(x); }",
         "try {\n\tf();\n} catch (e) {\n\tif (e as String != null) {\n\t\tg(e);\n\t} else if (e as a.Num != null) {\n"
         "\t\tvar n = e;\n\t\th(n);\n\t} else {\n\t\tvar x = e;\n\t\tk(x);\n\t}\n}\n"},
        {"try { f(); } catch (e:Error) { g(e); }",
         "try {\n\tf();\n} catch (e) {\n\tif (e as Error != null) {\n\t\tg(e);\n\t} else {\n\t\tthrow e;\n\t}\n}\n"},
    };
    // Most cases use version 10; the arguments case uses 6.
    for (const auto& c : cases) EXPECT_EQ(RoundTrip(c.source, c.version), c.decompiled) << c.source;
}

// A class becomes the prototype pattern: package objects, the constructor
// with its superclass call, members on the prototype and the class,
// accessors through addProperty, and the prototype hidden from for-in.
TEST(CompileActions, ClassesBuildThePrototypePattern) {
    // The class uses a package path, a superclass, an interface, an initialised instance field, a
    // static field, a constructor, a getter and setter pair, and a public method. Each one maps to
    // a separate part of the expected text.
    const std::string source =
        "class a.b.C extends D implements I {\n"
        "\tprivate var n:Number = 1;\n"
        "\tstatic var count = 0;\n"
        "\tfunction C(v) { n = v; count++; }\n"
        "\tfunction get size() { return n; }\n"
        "\tfunction set size(v) { n = v; }\n"
        "\tpublic function grow() { n *= 2; }\n"
        "}\n";
    // Each package level is created only if missing. The class body runs only when the class is
    // not yet defined, so running the script again does not replace an existing class.
    const std::string expected =
        "if (!_global.a) {\n\t_global.a = new Object();\n}\n"
        "if (!_global.a.b) {\n\t_global.a.b = new Object();\n}\n"
        "if (!_global.a.b.C) {\n"
        "\t_global.a.b.C = _local1 = function(v) {\n\t\tsuper();\n\t\tthis.n = v;\n\t\ta.b.C.count++;\n\t};\n"
        "\t_global.a.b.C extends D;\n"
        "\tvar _local2 = _local1.prototype;\n"
        "\t_global.a.b.C implements I;\n"
        "\t_local2.n = 1;\n"
        "\t_local1.count = 0;\n"
        "\t_local2.__get__size = function() {\n\t\treturn this.n;\n\t};\n"
        "\t_local2.__set__size = function(v) {\n\t\tthis.n = v;\n\t};\n"
        "\t_local2.grow = function() {\n\t\tthis.n *= 2;\n\t};\n"
        "\t_local2.addProperty(\"size\", _local2.__get__size, _local2.__set__size);\n"
        "\tASSetPropFlags(_global.a.b.C.prototype, null, 1);\n"
        "}\n";
    EXPECT_EQ(RoundTrip(source), expected);
    // An interface compiles to an empty constructor function plus implements, with its method
    // signature giving no code.
    EXPECT_EQ(RoundTrip("interface a.I extends J { function m(x:Number):Void; }"),
              "if (!_global.a) {\n\t_global.a = new Object();\n}\n"
              "if (!_global.a.I) {\n\t_global.a.I = function() {\n\t};\n\t_global.a.I implements J;\n}\n");
}

// A script item's text: statements, frame headers and handlers in order.
TEST(CompileScript, SplitsFramesAndHandlers) {
    // Two frame headers bracket one frame statement and three handlers. The frame 3 header has an
    // empty body, which still yields a part.
    const std::string source =
        "//frame 1 (DOACTION)\nstop();\n"
        "onClipEvent (enterFrame)\n{\n\t_x++;\n}\n"
        "on (release, keyPress \"<Enter>\")\n{\n\tplay();\n}\n"
        "on (keyPress \"a\")\n{\n}\n"
        "//frame 3 (DOINITACTION)\n\n";
    std::vector<compile::CompiledPart> parts;
    CompileError error;
    ASSERT_TRUE(compile::CompileScript(source, {}, parts, error)) << error.Text();
    // The parts come in source order: frame 1, three handlers, then the init frame.
    ASSERT_EQ(parts.size(), 5u);
    using K = compile::CompiledPart::Kind;
    EXPECT_EQ(parts[0].kind, K::Frame);
    EXPECT_EQ(parts[0].frame, 1u);
    // stop() gives one action followed by the zero end byte.
    EXPECT_EQ(parts[0].actions, (std::vector<uint8_t>{0x07, 0x00}));
    EXPECT_EQ(parts[1].kind, K::Handler);
    EXPECT_TRUE(parts[1].handler.clipEvent);
    EXPECT_EQ(parts[1].handler.events, std::vector<std::string>{"enterFrame"});
    EXPECT_EQ(parts[2].handler.events, (std::vector<std::string>{"release", "keyPress"}));
    // The key name "<Enter>" becomes key code 13, and a plain "a" becomes its character code.
    EXPECT_EQ(parts[2].handler.keyCode, 13);
    EXPECT_EQ(parts[3].handler.keyCode, 'a');
    EXPECT_EQ(parts[4].kind, K::Frame);
    EXPECT_TRUE(parts[4].init);
    EXPECT_EQ(parts[4].frame, 3u);
    // An empty frame body still gets its end byte.
    EXPECT_EQ(parts[4].actions, std::vector<uint8_t>{0x00});
    // Parts still holds the five parts from the call above. The check after the error shows a
    // failed compile empties it.
    EXPECT_FALSE(compile::CompileScript("on (release, keyPress \"<Nope>\") {\n}", {}, parts, error));
    EXPECT_EQ(error.Text(), "1:23: unknown key \"<Nope>\"");
    EXPECT_TRUE(parts.empty());
}

} // namespace
} // namespace tarnel::as2

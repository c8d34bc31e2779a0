#include "engine/as2/action_decompiler.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "as2/action_assembler.h"
#include "support/script_checks.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;

// Codes used below.
enum : uint8_t {
    // Opcode bytes passed to Asm::Op by name; some cases write other codes, and sometimes these
    // same ones, as raw numbers.
    kNextFrame = 0x04,
    kPlay = 0x06,
    kStop = 0x07,
    kSubtract = 0x0B,
    kMultiply = 0x0C,
    kNot = 0x12,
    kPop = 0x17,
    kGetVariable = 0x1C,
    kSetVariable = 0x1D,
    kTrace = 0x26,
    kThrow = 0x2A,
    kDelete = 0x3A,
    kDelete2 = 0x3B,
    kDefineLocal = 0x3C,
    kCallFunction = 0x3D,
    kReturn = 0x3E,
    kNewObject = 0x40,
    kInitArray = 0x42,
    kInitObject = 0x43,
    kAdd2 = 0x47,
    kLess2 = 0x48,
    kEquals2 = 0x49,
    kPushDuplicate = 0x4C,
    kGetMember = 0x4E,
    kSetMember = 0x4F,
    kIncrement = 0x50,
    kCallMethod = 0x52,
    kNewMethod = 0x53,
    kInstanceOf = 0x54,
    kEnumerate2 = 0x55,
    kStrictEquals = 0x66,
};

// push name; getVariable
Asm& Get(Asm& a, const std::string& name) { return a.Push({S(name)}).Op(kGetVariable); }

// One table row: build appends actions to a fresh Asm, and text is the exact output expected under
// swfVersion version, which stays 10 except in the Latin-1 row.
struct Case {
    const char* name;
    std::function<void(Asm&)> build;
    const char* text;
    uint8_t version = 10;
};

// Returns only the text and drops the complete flag, so tests that use it never check
// completeness; depth becomes startDepth, which indents every line.
std::string Decompiled(const std::vector<uint8_t>& bytes, uint8_t version = 10, int depth = 0) {
    return DecompileActions(bytes, {.swfVersion = version, .startDepth = depth}).text;
}

TEST(DecompileActions, HandAssembledLists) {
    // Named so the numbers lambda can capture it; NaN must print as the bare word NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"quoted and escaped strings",
         [](Asm& a) {
             // The double quote, newline and backslash are escaped in the output, while the single
             // quote is printed unchanged.
             a.Push({S("a"), S("it's \"q\"\n\\")}).Op(kSetVariable);
         },
         "a = \"it's \\\"q\\\"\\n\\\\\";\n"},
        {"null and undefined",
         [](Asm& a) {
             a.Push({S("a"), Null()}).Op(kSetVariable).Push({S("b"), Undef()}).Op(kSetVariable);
         },
         "a = null;\nb = undefined;\n"},
        {"numbers",
         [nan](Asm& a) {
             // 1e21 keeps exponent form; Subtract pops -7 as the right operand and 2.5 as the
             // left, giving 2.5 - -7 with a space so the two minus signs stay apart.
             a.Push({S("x"), D(2.5)}).Op(kSetVariable).Push({S("y"), D(1e21)}).Op(kSetVariable);
             a.Push({S("z"), D(nan)}).Op(kSetVariable).Push({S("w"), F(2.5f), I(-7)}).Op(kSubtract).Op(kSetVariable);
             a.Push({S("v"), D(-std::numeric_limits<double>::infinity())}).Op(kSetVariable);
         },
         "x = 2.5;\ny = 1e21;\nz = NaN;\nw = 2.5 - -7;\nv = -Infinity;\n"},
        {"latin-1 text of old movies",
         [](Asm& a) {
             // Under version 5 the single high byte is read as Latin-1 and written out as its
             // two-byte UTF-8 form.
             a.Push({S("a"), S("caf\xE9")}).Op(kSetVariable);
         },
         "a = \"caf\xC3\xA9\";\n", 5},
        {"parentheses only where precedence needs them",
         [](Asm& a) {
             // After the pushes the stack is r, a, b, c; the first Subtract pops c and b into b -
             // c, the second joins a with it, and left-associative subtraction forces the
             // parentheses.
             a.Push({S("r")});
             Get(a, "a");
             Get(a, "b");
             Get(a, "c");
             a.Op(kSubtract).Op(kSubtract).Op(kSetVariable);
             a.Push({S("s")});
             Get(a, "a");
             Get(a, "b");
             Get(a, "c");
             // Multiply binds b * c first, so a + b * c needs no parentheses.
             a.Op(kMultiply).Op(kAdd2).Op(kSetVariable);
             // I(0) is the argument count CallMethod pops after the name and the object; the
             // receiver is a sum, so it needs parentheses before the dot, and Pop makes the call a
             // statement.
             a.Push({I(0)});
             Get(a, "a");
             Get(a, "b");
             a.Op(kAdd2).Push({S("toString")}).Op(kCallMethod).Op(kPop);
         },
         "r = a - (b - c);\ns = a + b * c;\n(a + b).toString();\n"},
        {"trace, return, throw",
         [](Asm& a) {
             // Trace, Throw and Return each take one value and print as a statement of their own.
             Get(a, "x").Op(kTrace);
             Get(a, "e").Op(kThrow);
             a.Push({I(1)}).Op(kReturn);
         },
         "trace(x);\nthrow e;\nreturn 1;\n"},
        {"new, calls and delete",
         [](Asm& a) {
             // Stack is x, 5, 1, o, m: NewMethod pops the name, the object, the count 1 and the
             // argument 5, giving new o.m(5).
             a.Push({S("x"), D(5), I(1)});
             Get(a, "o");
             a.Push({S("m")}).Op(kNewMethod).Op(kSetVariable);
             a.Push({S("y"), I(3), I(1), S("Array")}).Op(kNewObject).Op(kSetVariable);
             // CallFunction pops "f", the count 2, then "a" as the first argument and "b" as the
             // second, so arguments print in the reverse of their push order.
             a.Push({S("b"), S("a"), I(2), S("f")}).Op(kCallFunction).Op(kPop);
             Get(a, "o");
             // Delete pops a member name and an object, while Delete2 pops only a name.
             a.Push({S("p")}).Op(kDelete).Op(kPop);
             a.Push({S("v")}).Op(kDelete2).Op(kPop);
         },
         "x = new o.m(5);\ny = new Array(3);\nf(\"a\", \"b\");\ndelete o.p;\ndelete v;\n"},
        {"object and array literals",
         [](Asm& a) {
             // InitObject pops the count 2 and then value-name pairs from the top, yet prints
             // pairs in push order: a first, then b.
             a.Push({S("o"), S("a"), I(1), S("b"), I(2), I(2)}).Op(kInitObject).Op(kSetVariable);
             // InitArray pops the count 2 and takes the first popped value, 1, as element 0.
             a.Push({S("r"), I(2), I(1), I(2)}).Op(kInitArray).Op(kSetVariable);
             // A key that is not an identifier, such as "x y", prints quoted.
             a.Push({S("e"), S("x y"), S("q"), I(1)}).Op(kInitObject).Op(kSetVariable);
         },
         "o = {a: 1, b: 2};\nr = [1, 2];\ne = {\"x y\": \"q\"};\n"},
        {"movie clip actions",
         [](Asm& a) {
             // With an empty target string the expected text shows a plain assignment to _x with
             // no target path.
             a.Push({S(""), I(0), I(5)}).Op(0x23);
             a.Push({S("mc"), I(13)}).Op(0x22).Op(kTrace);
             a.Push({S("a"), S("b"), I(16384)}).Op(0x24);
             a.Push({S("b")}).Op(0x25);
             a.Push({I(1), I(2), I(3), I(4), I(1), I(0), S("mc")}).Op(0x27);
             // Flag 0x40 marks a clip target, so this getURL2 prints as loadMovie.
             a.Push({S("u.swf"), S("mc")}).Op(0x9A, {0x40});
             a.Push({I(3)}).Op(0x9F, {0x01});
             // The inline operand holds the URL and the window name, each ended by a zero byte.
             a.Op(0x83, {'h', 't', 't', 'p', ':', '/', '/', 'x', 0, '_', 'b', 'l', 'a', 'n', 'k', 0});
             a.Push({S("s"), S("a"), S("b")}).Op(0x21).Op(kSetVariable);
         },
         "_x = 5;\ntrace(getProperty(\"mc\", _name));\nduplicateMovieClip(\"a\", \"b\", 16384);\n"
         "removeMovieClip(\"b\");\nstartDrag(\"mc\", 0, 1, 2, 3, 4);\nloadMovie(\"u.swf\", \"mc\");\n"
         "gotoAndPlay(3);\ngetURL(\"http://x\", \"_blank\");\ns = \"a\" add \"b\";\n"},
        {"slash and dot paths go through eval and set",
         [](Asm& a) {
             // Names with slash or dot paths cannot print as plain identifiers, so reads print as
             // eval("...") and writes as set("...", value).
             Get(a, "/:v").Op(kTrace);
             a.Push({S("/mc:v"), I(1)}).Op(kSetVariable);
             Get(a, "_root.mc").Op(kTrace);
             a.Push({S("o.a"), I(1)}).Op(kSetVariable);
             // 0x3B is the same code as kDelete2; its result is used by trace, so the delete
             // prints inside the call as delete eval("o.a").
             a.Push({S("o.a")}).Op(0x3B).Op(kTrace);
         },
         "trace(eval(\"/:v\"));\nset(\"/mc:v\", 1);\ntrace(eval(\"_root.mc\"));\nset(\"o.a\", 1);\n"
         "trace(delete eval(\"o.a\"));\n"},
        {"members that are not identifiers",
         [](Asm& a) {
             a.Push({S("r")});
             // A member name that is not an identifier, or a number, prints in brackets rather
             // than after a dot.
             Get(a, "o").Push({S("x y")}).Op(kGetMember);
             Get(a, "a").Push({I(0)}).Op(kGetMember);
             a.Op(kAdd2).Op(kSetVariable);
         },
         "r = o[\"x y\"] + a[0];\n"},
        {"increments only of the same name",
         [](Asm& a) {
             // Assigning a name the same name plus one collapses to i++, and plus another value to
             // s += 5.
             a.Push({S("i")});
             Get(a, "i").Op(kIncrement).Op(kSetVariable);
             a.Push({S("s")});
             Get(a, "s").Push({I(5)}).Op(kAdd2).Op(kSetVariable);
             // A string literal that merely contains ++ must stay a plain assignment.
             a.Push({S("s"), S("C++")}).Op(kSetVariable);
             a.Push({S("t")});
             // Reading u and assigning t are different names, so no increment form applies.
             Get(a, "u").Push({I(1)}).Op(kAdd2).Op(kSetVariable);
             // The member form matches when object and name repeat: o.n = o.n + 1 becomes o.n++,
             // reached through Add2 with 1 rather than Increment.
             Get(a, "o").Push({S("n")});
             Get(a, "o").Push({S("n")}).Op(kGetMember).Push({I(1)}).Op(kAdd2).Op(kSetMember);
         },
         "i++;\ns += 5;\ns = \"C++\";\nt = u + 1;\no.n++;\n"},
        {"increment whose value is kept in a register and dropped",
         [](Asm& a) {
             a.Push({S("i")});
             // StoreRegister copies the top value without popping it; here the register is read
             // once and popped unused, so the statement still prints as i++.
             Get(a, "i").Op(kIncrement).StoreRegister(0).Op(kSetVariable).Push({R(0)}).Op(kPop);
             a.Push({S("j")});
             // Here trace reads the register, so the store stays visible as a chained assignment
             // to _local0 and the later read names it.
             Get(a, "k").StoreRegister(0).Op(kSetVariable).Push({R(0)}).Op(kTrace);
         },
         "i++;\nj = _local0 = k;\ntrace(_local0);\n"},
        {"a store read back while its value waits on the stack",
         [](Asm& a) {
             // The call's result stays on the stack while register 3 holds a copy and r reads the
             // copy; Pop then drops the original, so the call prints once, as a var declaration.
             a.Push({I(0), S("f")}).Op(kCallFunction).StoreRegister(3);
             a.Push({S("r"), R(3)}).Op(kSetVariable).Op(kPop);
         },
         "var _local3 = f();\nr = _local3;\n"},
        {"register stores",
         [](Asm& a) { a.Push({I(5)}).StoreRegister(1).Op(kPop).Push({I(6)}).StoreRegister(1).Op(kPop); },
         "var _local1 = 5;\n_local1 = 6;\n"},
        {"preloaded registers and parameters in registers",
         [](Asm& a) {
             // Register 3 is bound to parameter a, so R(3) prints as a; the expected text shows
             // R(1) as this and R(2) as _root.
             a.DefineFunction2("f", 4, 0x0100 | 0x4000, {{3, "a"}}, "end");
             a.Push({R(1), S("x"), R(3)}).Op(kSetMember);
             a.Push({R(2), S("y"), I(1)}).Op(kSetMember);
             a.Label("end");
         },
         "function f(a) {\n\tthis.x = a;\n\t_root.y = 1;\n}\n"},
        {"if",
         [](Asm& a) {
             Get(a, "a").Op(kNot).If("L");
             a.Push({S("b"), I(1)}).Op(kSetVariable);
             a.Label("L");
         },
         "if (a) {\n\tb = 1;\n}\n"},
        {"if else-if else",
         [](Asm& a) {
             // Each arm jumps to the common end and each test falls into the next, so the chain
             // prints as else if and a final else.
             Get(a, "a").Op(kNot).If("L1");
             a.Push({S("b"), I(1)}).Op(kSetVariable).Jump("end");
             a.Label("L1");
             Get(a, "c").Op(kNot).If("L2");
             a.Push({S("b"), I(2)}).Op(kSetVariable).Jump("end");
             a.Label("L2");
             a.Push({S("b"), I(3)}).Op(kSetVariable);
             a.Label("end");
         },
         "if (a) {\n\tb = 1;\n} else if (c) {\n\tb = 2;\n} else {\n\tb = 3;\n}\n"},
        {"while",
         [](Asm& a) {
             // An exit test at the top plus a backward jump to it forms a while loop.
             a.Label("top");
             Get(a, "i").Push({I(10)}).Op(kLess2).Op(kNot).If("end");
             Get(a, "i").Op(kTrace);
             a.Jump("top").Label("end");
         },
         "while (i < 10) {\n\ttrace(i);\n}\n"},
        {"for",
         [](Asm& a) {
             // An assignment just before the loop and an increment of the same name at its end
             // turn the while into a for.
             a.Push({S("i"), I(0)}).Op(kSetVariable);
             a.Label("top");
             Get(a, "i").Push({I(10)}).Op(kLess2).Op(kNot).If("end");
             Get(a, "i").Op(kTrace);
             a.Push({S("i")});
             Get(a, "i").Op(kIncrement).Op(kSetVariable);
             a.Jump("top").Label("end");
         },
         "for (i = 0; i < 10; i++) {\n\ttrace(i);\n}\n"},
        {"for with continue",
         [](Asm& a) {
             a.Push({S("i"), I(0)}).Op(kSetVariable);
             a.Label("top");
             Get(a, "i").Push({I(10)}).Op(kLess2).Op(kNot).If("end");
             // The jump to the increment label prints as continue, since in a for the increment is
             // where the next pass begins.
             Get(a, "i").Push({I(5)}).Op(kEquals2).Op(kNot).If("skip");
             a.Jump("inc").Label("skip");
             Get(a, "i").Op(kTrace);
             a.Label("inc").Push({S("i")});
             Get(a, "i").Op(kIncrement).Op(kSetVariable);
             a.Jump("top").Label("end");
         },
         "for (i = 0; i < 10; i++) {\n\tif (i == 5) {\n\t\tcontinue;\n\t}\n\ttrace(i);\n}\n"},
        {"nested do-while",
         [](Asm& a) {
             // Both conditional jumps go back to top without a Not, so each loop repeats while its
             // value is true; b's test comes first and so belongs to the inner do-while.
             a.Label("top").Push({I(1)}).Op(kTrace);
             Get(a, "b").If("top");
             Get(a, "a").If("top");
         },
         "do {\n\tdo {\n\t\ttrace(1);\n\t} while (b);\n} while (a);\n"},
        {"break and continue",
         [](Asm& a) {
             // The loop has no exit test of its own, so it prints as while (true), with the jump
             // to end as break and the jump to top as continue.
             a.Label("top");
             Get(a, "a").Op(kNot).If("s1");
             a.Jump("end").Label("s1");
             Get(a, "b").Op(kNot).If("s2");
             a.Jump("top").Label("s2");
             a.Push({I(1)}).Op(kTrace).Jump("top").Label("end");
         },
         "while (true) {\n\tif (a) {\n\t\tbreak;\n\t}\n\tif (b) {\n\t\tcontinue;\n\t}\n\ttrace(1);\n}\n"},
        {"switch",
         [](Asm& a) {
             // The subject is kept in register 0; the first case compares the value still on the
             // stack and later cases reread R(0) for StrictEquals.
             Get(a, "x").StoreRegister(0).Push({I(1)}).Op(kStrictEquals).If("c1");
             a.Push({R(0), I(2)}).Op(kStrictEquals).If("c2");
             // No case matched, so control goes to the default body, which prints last and needs
             // no break.
             a.Jump("def");
             a.Label("c1").Push({S("one")}).Op(kTrace).Jump("end");
             a.Label("c2").Push({S("two")}).Op(kTrace).Jump("end");
             a.Label("def").Push({S("other")}).Op(kTrace);
             a.Label("end");
         },
         "switch (x) {\n\tcase 1:\n\t\ttrace(\"one\");\n\t\tbreak;\n\tcase 2:\n\t\ttrace(\"two\");\n\t\tbreak;\n"
         "\tdefault:\n\t\ttrace(\"other\");\n}\n"},
        {"for-in",
         [](Asm& a) {
             // Enumerate2 pushes a null marker beneath the keys; each pass stores the next key in
             // register 0 and leaves when it equals null.
             Get(a, "o").Op(kEnumerate2);
             a.Label("top").StoreRegister(0).Push({Null()}).Op(kEquals2).If("end");
             // DefineLocal prints the loop variable with var; the next case uses SetVariable and
             // prints it without.
             a.Push({S("k"), R(0)}).Op(kDefineLocal);
             Get(a, "k").Op(kTrace);
             a.Jump("top").Label("end");
         },
         "for (var k in o) {\n\ttrace(k);\n}\n"},
        {"for-in left by a break",
         [](Asm& a) {
             Get(a, "o").Op(kEnumerate2);
             a.Label("top").StoreRegister(0).Push({Null()}).Op(kEquals2).If("end");
             a.Push({S("k"), R(0)}).Op(kSetVariable);
             Get(a, "k").Push({S("x")}).Op(kEquals2).Op(kNot).If("skip");
             a.Jump("brk").Label("skip").Jump("top");
             a.Label("brk").Push({Null()}).Op(kEquals2).Op(kNot).If("brk");
             a.Label("end").Op(kStop);
         },
         "for (k in o) {\n\tif (k == \"x\") {\n\t\tbreak;\n\t}\n}\nstop();\n"},
        {"for-in into a local's register",
         [](Asm& a) {
             // The key goes to register 2, a local of the function, so the loop variable prints as
             // var _local2.
             a.DefineFunction2("keys", 3, 0, {{1, "o"}}, "fend");
             a.Push({R(1)}).Op(kEnumerate2);
             a.Label("top").StoreRegister(2).Push({Null()}).Op(kEquals2).If("end");
             a.Push({R(2)}).Op(kTrace).Jump("top").Label("end");
             a.Label("fend");
         },
         "function keys(o) {\n\tfor (var _local2 in o) {\n\t\ttrace(_local2);\n\t}\n}\n"},
        {"while tested at its end",
         [](Asm& a) {
             // Entry jumps straight to the test at the bottom, so the body can run zero times and
             // prints as while rather than do-while.
             a.Jump("test").Label("top");
             Get(a, "i").Op(kTrace);
             a.Label("test");
             Get(a, "i").Push({I(3)}).Op(kLess2).If("top");
         },
         "while (i < 3) {\n\ttrace(i);\n}\n"},
        {"for entered at its condition",
         [](Asm& a) {
             // The counter starts in register 1, then entry jumps over the increment to the test;
             // the increment placed before the test still prints in the for header.
             a.Push({I(0)}).StoreRegister(1).Op(kPop).Jump("test");
             a.Label("inc").Push({R(1)}).Op(kIncrement).StoreRegister(1).Op(kPop);
             a.Label("test").Push({R(1), I(3)}).Op(kLess2).Op(kNot).If("end");
             a.Push({R(1)}).Op(kTrace).Jump("inc").Label("end");
         },
         "for (var _local1 = 0; _local1 < 3; _local1++) {\n\ttrace(_local1);\n}\n"},
        {"try, catch and finally",
         [](Asm& a) {
             // The three labels end the try, catch and finally blocks in that order, as the
             // expected text shows.
             a.Try("e", true, "t1", "t2", "t3");
             // After the try body, the jump to t2 skips the catch and goes into the finally.
             a.Push({S("a")}).Op(kTrace).Jump("t2");
             a.Label("t1");
             Get(a, "e").Op(kTrace);
             a.Label("t2").Push({S("f")}).Op(kTrace);
             a.Label("t3");
         },
         "try {\n\ttrace(\"a\");\n} catch (e) {\n\ttrace(e);\n} finally {\n\ttrace(\"f\");\n}\n"},
        {"with",
         [](Asm& a) {
             // The With operand ends the block at the end label; names set inside print without a
             // prefix.
             Get(a, "mc").With("end");
             a.Push({S("x"), I(1)}).Op(kSetVariable);
             a.Label("end");
         },
         "with (mc) {\n\tx = 1;\n}\n"},
        {"tellTarget", [](Asm& a) { a.SetTarget("mc").Op(kPlay).SetTarget("").Op(kStop); },
         "tellTarget(\"mc\") {\n\tplay();\n}\nstop();\n"},
        {"ifFrameLoaded", [](Asm& a) { a.WaitForFrame(4, 1).Op(kPlay).Op(kNextFrame); },
         "ifFrameLoaded(5) {\n\tplay();\n}\nnextFrame();\n"},
        {"and, or",
         [](Asm& a) {
             a.Push({S("r")});
             // The duplicate stays as the result when a is false; otherwise it is popped and b is
             // evaluated, so both paths leave one value at l1.
             Get(a, "a").Op(kPushDuplicate).Op(kNot).If("l1").Op(kPop);
             Get(a, "b").Label("l1").Op(kSetVariable);
             a.Push({S("s")});
             // Without the Not, a true a keeps its copy and skips b, which is the or form.
             Get(a, "a").Op(kPushDuplicate).If("l2").Op(kPop);
             Get(a, "b").Label("l2").Op(kSetVariable);
         },
         "r = a && b;\ns = a || b;\n"},
        {"or compiled as branches to the same two places",
         [](Asm& a) {
             // a true jumps into the body and b false jumps past it; two tests aimed at the same
             // two places print as a single || condition.
             Get(a, "a").If("then");
             Get(a, "b").Op(kNot).If("end");
             a.Label("then").Push({S("x"), I(1)}).Op(kSetVariable);
             a.Label("end").Op(kStop);
         },
         "if (a || b) {\n\tx = 1;\n}\nstop();\n"},
        {"or of three tests with an else",
         [](Asm& a) {
             // Each of a and b jumps to then when true and only c's failure goes to else, giving a
             // three-way || with an else.
             Get(a, "a").If("then");
             Get(a, "b").If("then");
             Get(a, "c").Op(kNot).If("else");
             a.Label("then").Push({S("x"), I(1)}).Op(kSetVariable).Jump("end");
             a.Label("else").Push({S("x"), I(2)}).Op(kSetVariable);
             a.Label("end");
         },
         "if (a || b || c) {\n\tx = 1;\n} else {\n\tx = 2;\n}\n"},
        {"nested ifs skipping to one end stay nested",
         [](Asm& a) {
             // Both tests skip to the same end, but the expected output keeps them as nested ifs
             // rather than joining them with &&.
             Get(a, "a").Op(kNot).If("end");
             Get(a, "b").Op(kNot).If("end");
             a.Push({S("x"), I(1)}).Op(kSetVariable);
             a.Label("end");
         },
         "if (a) {\n\tif (b) {\n\t\tx = 1;\n\t}\n}\n"},
        {"switch whose case returns ends where the others meet",
         [](Asm& a) {
             // Case 1 returns, so it needs no break; the switch ends at the label where the other
             // paths meet, and stop() follows it.
             Get(a, "x").StoreRegister(0).Push({I(1)}).Op(kStrictEquals).If("c1");
             a.Push({R(0), I(2)}).Op(kStrictEquals).If("c2");
             a.Jump("end");
             a.Label("c1").Push({I(1)}).Op(kReturn);
             a.Label("c2").Push({S("two")}).Op(kTrace).Jump("end");
             a.Label("end").Op(kStop);
         },
         "switch (x) {\n\tcase 1:\n\t\treturn 1;\n\tcase 2:\n\t\ttrace(\"two\");\n}\nstop();\n"},
        {"conditional expression",
         [](Asm& a) {
             // On fall-through 2 is pushed and jumps to e; at t 1 is pushed; both paths meet at e
             // with one value, which SetVariable assigns to r.
             a.Push({S("r")});
             Get(a, "c").If("t");
             a.Push({I(2)}).Jump("e").Label("t").Push({I(1)}).Label("e").Op(kSetVariable);
         },
         "r = c ? 1 : 2;\n"},
        {"instanceof",
         [](Asm& a) {
             a.Push({S("r")});
             Get(a, "a");
             // InstanceOf pops B as the right operand and a as the left.
             Get(a, "B").Op(kInstanceOf).Op(kSetVariable);
         },
         "r = a instanceof B;\n"},
        {"nested functions",
         [](Asm& a) {
             // An empty name makes a function expression; the inner one is left on the stack and
             // taken by Return, so it prints as a returned anonymous function.
             a.DefineFunction("outer", {"a"}, "e1");
             a.DefineFunction("", {"b"}, "e2");
             Get(a, "b").Op(kReturn);
             a.Label("e2").Op(kReturn);
             a.Label("e1");
         },
         "function outer(a) {\n\treturn function(b) {\n\t\treturn b;\n\t};\n}\n"},
        {"method defined by a function expression",
         [](Asm& a) {
             // The function expression is the value SetMember takes, so it prints as the right
             // side of o.m = ... with a closing semicolon.
             Get(a, "o").Push({S("m")});
             a.DefineFunction("", {}, "e");
             a.Push({S("hi")}).Op(kTrace).Label("e").Op(kSetMember);
         },
         "o.m = function() {\n\ttrace(\"hi\");\n};\n"},
        {"goto and play or stop", [](Asm& a) { a.GotoFrame(4).Op(kPlay).GotoFrame(4).Op(kStop).GotoFrame(0); },
         "gotoAndPlay(5);\ngotoAndStop(5);\ngotoAndStop(1);\n"},
        {"constant pool strings",
         [](Asm& a) {
             // C(0) and C(1) push pool entries by index, so the strings are looked up in the pool
             // just declared.
             a.Constants({"x", "hello"}).Push({C(0), C(1)}).Op(kSetVariable);
         },
         "x = \"hello\";\n"},
    };
    // Each case gets its own Asm so labels and bytes never leak between rows; the result must both
    // match and be marked complete.
    for (const Case& c : cases) {
        Asm a;
        c.build(a);
        const DecompileResult r = DecompileActions(a.Bytes(), {.swfVersion = c.version});
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_TRUE(r.complete) << c.name;
    }
}

// push 0; push name; callFunction
Asm& Call0(Asm& a, const std::string& name) { return a.Push({I(0), S(name)}).Op(kCallFunction); }

// A getURL2 prints as the function form that would have produced its flags, target and URL.
TEST(DecompileActions, GetUrl2PrintsTheFormThatWroteIt) {
    // The flag byte: send method in the low two bits, 0x40 a clip target, 0x80 variables.
    struct UrlCase {
        const char* url;
        const char* target;
        uint8_t flags;
        const char* text;
    };
    // Low bits 1 and 2 add "GET" and "POST"; a _levelN target without 0x40 prints the Num form
    // with N, and an empty URL prints an unload.
    const UrlCase cases[] = {
        {"http://x", "_blank", 0x00, "getURL(\"http://x\", \"_blank\");\n"},
        {"http://x", "", 0x00, "getURL(\"http://x\");\n"},
        {"a.php", "_self", 0x02, "getURL(\"a.php\", \"_self\", \"POST\");\n"},
        {"a.swf", "mc", 0x40, "loadMovie(\"a.swf\", \"mc\");\n"},
        {"a.swf", "_level1", 0x41, "loadMovie(\"a.swf\", \"_level1\", \"GET\");\n"},
        {"a.swf", "_level2", 0x00, "loadMovieNum(\"a.swf\", 2);\n"},
        {"a.swf", "_level10", 0x01, "loadMovieNum(\"a.swf\", 10, \"GET\");\n"},
        {"v.txt", "mc", 0xC0, "loadVariables(\"v.txt\", \"mc\");\n"},
        {"v.txt", "_level0", 0x82, "loadVariablesNum(\"v.txt\", 0, \"POST\");\n"},
        {"", "mc", 0x40, "unloadMovie(\"mc\");\n"},
        {"", "_level3", 0x00, "unloadMovieNum(3);\n"},
    };
    for (const UrlCase& c : cases) {
        Asm a;
        // The URL is pushed before the target, so the target is on top when the action runs.
        a.Push({S(c.url), S(c.target)}).Op(0x9A, {c.flags});
        EXPECT_EQ(Decompiled(a.Bytes()), c.text) << c.text;
    }
    // A level computed at run time: "_level" + n.
    Asm a;
    // The target is "_level" + n, built at run time, so the level argument prints as n.
    a.Push({S("a.swf"), S("_level")});
    Get(a, "n").Op(kAdd2).Op(0x9A, {0x00});
    EXPECT_EQ(Decompiled(a.Bytes()), "loadMovieNum(\"a.swf\", n);\n");
}

// Values pushed and never popped must still print where they ran, not be carried to a later
// statement.
TEST(DecompileActions, ValuesNothingTakesOffStayWhereTheyRan) {
    const Case cases[] = {
        {"calls between statements",
         [](Asm& a) {
             // The result of f() is never popped, yet it prints before the trace that follows it.
             Call0(a, "f");
             a.Push({S("after f")}).Op(kTrace);
             Call0(a, "g");
         },
         "f();\ntrace(\"after f\");\ng();\n"},
        {"a delete and a method call",
         [](Asm& a) {
             // The delete's result is never taken, so it prints in place; the two getMember values
             // are taken later as arguments, so they stay inside the call.
             Get(a, "o").Push({S("p")}).Op(kDelete);
             a.Push({I(1)}).Op(kTrace);
             Get(a, "s").Push({S("b")}).Op(kGetMember);
             Get(a, "s").Push({S("a")}).Op(kGetMember);
             // CallMethod pops addProperty, o, the count 3, then "x", s.a and s.b, giving
             // o.addProperty("x", s.a, s.b).
             a.Push({S("x"), I(3)});
             Get(a, "o").Push({S("addProperty")}).Op(kCallMethod);
             a.Push({I(2)}).Op(kTrace);
         },
         "delete o.p;\ntrace(1);\no.addProperty(\"x\", s.a, s.b);\ntrace(2);\n"},
        {"inside an if and a function",
         [](Asm& a) {
             Get(a, "c").Op(kNot).If("L");
             Call0(a, "f");
             a.Push({I(1)}).Op(kTrace);
             a.Label("L");
             a.DefineFunction("h", {}, "e");
             Call0(a, "g");
             a.Push({I(2)}).Op(kTrace);
             a.Label("e");
             a.Push({I(3)}).Op(kTrace);
         },
         "if (c) {\n\tf();\n\ttrace(1);\n}\nfunction h() {\n\tg();\n\ttrace(2);\n}\ntrace(3);\n"},
        {"inside a do-while before its condition",
         [](Asm& a) {
             a.Label("top");
             Call0(a, "f");
             a.Push({I(1)}).Op(kTrace);
             Get(a, "c").If("top");
         },
         "do {\n\tf();\n\ttrace(1);\n} while (c);\n"},
        {"inside a tellTarget",
         [](Asm& a) {
             a.SetTarget("mc");
             a.Op(kPlay);
             Call0(a, "f");
             a.Op(kStop).SetTarget("");
         },
         "tellTarget(\"mc\") {\n\tplay();\n\tf();\n\tstop();\n}\n"},
        {"a value a later action takes stays in its expression",
         [](Asm& a) {
             a.Push({S("r")});
             Get(a, "c").If("t");
             // Here the call values are taken by the SetVariable after the join, so they stay in
             // the conditional expression instead of printing as statements.
             Call0(a, "g").Jump("e").Label("t");
             Call0(a, "f").Label("e").Op(kSetVariable);
         },
         "r = c ? f() : g();\n"},
    };
    for (const Case& c : cases) {
        Asm a;
        c.build(a);
        EXPECT_EQ(Decompiled(a.Bytes()), c.text) << c.name;
    }
}

// Expressions keep source order inside literals; per the expected text the raw code prints as C
// implements I1, I2, naming interfaces in push order.
TEST(DecompileActions, ListsKeepTheirSourceOrder) {
    Asm a;
    a.Push({S("o"), S("a")});
    Call0(a, "f").Push({S("b")});
    Call0(a, "g").Push({I(2)}).Op(kInitObject).Op(kSetVariable);
    Get(a, "I1");
    Get(a, "I2");
    a.Push({I(2)});
    Get(a, "C").Op(0x2C);
    EXPECT_EQ(Decompiled(a.Bytes()), "o = {a: f(), b: g()};\nC implements I1, I2;\n");
}

// push "_global"; getVariable; then a getMember for each part.
Asm& Global(Asm& a, std::initializer_list<const char*> parts) {
    // Starts from _global and adds one getMember for each part, so {"a", "B"} reads _global.a.B.
    Get(a, "_global");
    for (const char* p : parts) a.Push({S(p)}).Op(kGetMember);
    return a;
}

// A class block as compilers write it: the package object, the constructor
// kept in register 1 and its prototype in register 2, extends, members,
// statics, a property, implements and the hiding of the prototype.
void ClassBlock(Asm& a, bool extraStatement) {
    // If _global.a already exists, the package object is not created again.
    Global(a, {"a"}).If("pkg");
    Get(a, "_global").Push({S("a"), I(0), S("Object")}).Op(kNewObject).Op(kSetMember);
    a.Label("pkg");
    // If _global.a.B already exists, the whole block is skipped.
    Global(a, {"a", "B"}).If("end");
    Global(a, {"a"}).Push({S("B")});
    // The constructor is a function expression; StoreRegister keeps it in register 1 while
    // SetMember stores it as _global.a.B.
    a.DefineFunction("", {"x"}, "ctor");
    Get(a, "this").Push({S("x")});
    Get(a, "x").Op(kSetMember);
    a.Label("ctor").StoreRegister(1).Op(kSetMember);
    Global(a, {"a", "B"});
    // Per the expected text this raw code, taking _global.a.B and _global.C, is what prints as
    // extends C.
    Global(a, {"C"}).Op(0x69);
    // The prototype is read once into register 2 and popped; later members are set through R(2).
    a.Push({R(1), S("prototype")}).Op(kGetMember).StoreRegister(2).Op(kPop);
    a.Push({R(2), S("m")}).DefineFunction("", {}, "m").Push({I(1)}).Op(kTrace).Label("m").Op(kSetMember);
    // The __get__p and __set__p functions on the prototype print as get and set accessors for p.
    a.Push({R(2), S("__get__p")}).DefineFunction("", {}, "get");
    Get(a, "this").Push({S("_p")}).Op(kGetMember).Op(kReturn).Label("get").Op(kSetMember);
    a.Push({R(2), S("__set__p")}).DefineFunction("", {"v"}, "set");
    Get(a, "this").Push({S("_p")});
    Get(a, "v").Op(kSetMember).Push({I(0)});
    Get(a, "this").Push({S("__get__p")}).Op(kCallMethod).Op(kReturn).Label("set").Op(kSetMember);
    // A plain value on the prototype prints as an instance var, while one on the constructor in
    // R(1) prints as static.
    a.Push({R(2), S("n"), I(5)}).Op(kSetMember);
    a.Push({R(1), S("count"), I(0)}).Op(kSetMember);
    // A loose trace is something a class body cannot hold, so with it the block prints as the code
    // runs.
    if (extraStatement) a.Push({S("loose")}).Op(kTrace);
    // addProperty joins p to its getter and setter; the class form absorbs this call.
    a.Push({R(2), S("__set__p")}).Op(kGetMember).Push({R(2), S("__get__p")}).Op(kGetMember);
    a.Push({S("p"), I(3), R(2), S("addProperty")}).Op(kCallMethod);
    Get(a, "I1");
    Get(a, "I2");
    a.Push({I(2), R(1)}).Op(0x2C);
    // The pushes give ASSetPropFlags the arguments prototype, null and 1, in that order.
    a.Push({I(1), Null()});
    Global(a, {"a", "B", "prototype"}).Push({I(3), S("ASSetPropFlags")}).Op(kCallFunction);
    a.Label("end");
}

TEST(DecompileActions, ClassBlocksPrintAsClasses) {
    Asm cls;
    ClassBlock(cls, false);
    // The classes option turns a recognized block into class syntax.
    const std::string text = DecompileActions(cls.Bytes(), {.classes = true}).text;
    EXPECT_EQ(text,
              "class a.B extends C implements I1, I2 {\n"
              "\tvar n = 5;\n"
              "\tstatic var count = 0;\n"
              "\tfunction B(x) {\n\t\tthis.x = x;\n\t}\n"
              "\tfunction m() {\n\t\ttrace(1);\n\t}\n"
              "\tfunction get p() {\n\t\treturn this._p;\n\t}\n"
              "\tfunction set p(v) {\n\t\tthis._p = v;\n\t}\n"
              "}\n");
    // A cross-check that the nested blocks open and close in matching pairs.
    EXPECT_TRUE(tarnel::test::BracesBalanced(text));
    // Not an init action: the prototype code as it runs.
    EXPECT_EQ(Decompiled(cls.Bytes()).rfind("if (!_global.a) {\n", 0), 0u);

    // A block with anything a class cannot hold prints as it runs.
    Asm loose;
    ClassBlock(loose, true);
    const std::string looseText = DecompileActions(loose.Bytes(), {.classes = true}).text;
    // The loose block falls back to code inside the if, with registers printed as _local1 and
    // _local2.
    EXPECT_NE(looseText.find("if (!_global.a.B) {\n"), std::string::npos) << looseText;
    EXPECT_NE(looseText.find("\t_local2.addProperty(\"p\", _local2.__get__p, _local2.__set__p);\n"
                             "\t_local1 implements I1, I2;\n"),
              std::string::npos)
        << looseText;

    // An interface: an empty constructor and nothing on its prototype.
    Asm iface;
    // A constructor with an empty body and no prototype members prints as an interface.
    Global(iface, {"I1"}).If("end");
    Get(iface, "_global").Push({S("I1")}).DefineFunction("", {}, "f").Label("f").Op(kSetMember);
    iface.Label("end");
    EXPECT_EQ(DecompileActions(iface.Bytes(), {.classes = true}).text, "interface I1 {\n}\n");
}

TEST(DecompileActions, StartDepthIndentsEveryLine) {
    Asm a;
    Get(a, "a").Op(kNot).If("L").Op(kPlay).Label("L");
    // startDepth 1 adds one tab to every line, including the closing brace.
    EXPECT_EQ(Decompiled(a.Bytes(), 10, 1), "\tif (a) {\n\t\tplay();\n\t}\n");
}

TEST(DecompileActions, CodeAfterTheEndActionIsReachedByBranches) {
    // jump over an end action to code that stands after it
    Asm a;
    // Per the test name 0x00 is the end action; the jump skips over it, and the code it reaches
    // still prints.
    a.Jump("far").Op(0x00).Label("far").Op(kPlay);
    EXPECT_EQ(Decompiled(a.Bytes()), "play();\n");
}

TEST(DecompileActions, CallsLeftOnTheStackStayStatements) {
    Asm a;
    // The call's result and the pushed 1 are never popped; the call prints as a statement, and the
    // function expression prints in parentheses so it is not read as a declaration.
    a.Push({I(0), S("f")}).Op(kCallFunction).Push({I(1)});
    a.DefineFunction("", {}, "e").Op(kStop).Label("e");
    EXPECT_EQ(Decompiled(a.Bytes()), "f();\n(function() {\n\tstop();\n});\n");
}

// An unknown one-byte code prints as a call named by its hex value; the trailing zero byte ends
// the list.
TEST(DecompileActions, UnknownShortActionPrintsItsCode) { EXPECT_EQ(Decompiled({0x2D, 0x00}), "0x2D();\n"); }

} // namespace
} // namespace tarnel::as2

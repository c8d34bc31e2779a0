// Byte patterns real compilers emit for source shapes that a naive reading
// prints wrongly: values kept twice (dup, temporary registers), with
// scopes, switches whose cases partly leave, && / || and do-while. Each
// table row is the pattern and the source it must print as.
#include <gtest/gtest.h>

#include <functional>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

struct Names {
    explicit Names(AbcBuilder& b)
        : trace(b.Public("", "trace")),
          f(b.Public("", "f")),
          g(b.Public("", "g")),
          x(b.Public("", "x")),
          y(b.Public("", "y")),
          abs(b.Public("", "abs")),
          Math(b.Public("", "Math")),
          Object(b.Public("", "Object")),
          Vector(b.Public("__AS3__.vec", "Vector")),
          Boolean(b.Public("", "Boolean")),
          vectorOfBoolean(b.TypeName(Vector, {Boolean})),
          runtime([&] {
              AbcMultiname mn;
              mn.kind = mn_kind::MultinameL;
              mn.nsSet = b.NamespaceSet({b.Package("")});
              return b.Add(mn);
          }()) {}
    uint32_t trace, f, g, x, y, abs, Math, Object, Vector, Boolean, vectorOfBoolean, runtime;
};

struct Shape {
    const char* name;
    int params; // untyped parameters
    std::function<void(Asm&, AbcBuilder&, const Names&)> code;
    const char* expected;
};

std::string Decompiled(const Shape& s) {
    AbcBuilder b;
    Names n(b);
    Asm a;
    s.code(a, b, n);
    uint32_t method = test::AddMethod(b, std::vector<uint32_t>(static_cast<size_t>(s.params), 0), a);
    BodyText text = test::Decompile(b, method);
    EXPECT_TRUE(text.complete) << text.text;
    return text.text;
}

// findpropstrict trace; <value>; callpropvoid trace 1
void Trace(Asm& a, const Names& n, const std::function<void()>& value) {
    a.Op(op::FindPropStrict, n.trace);
    value();
    a.Op(op::CallPropVoid, n.trace, 1);
}

// Values the code computes once and uses twice.
const Shape kSharedValues[] = {
    // asc and Royale: new <Boolean>[true, false]
    {"VectorLiteral", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::GetLex, n.Vector).Op(op::GetLex, n.Boolean).Op(op::ApplyType, 1).Op(op::PushByte).U8(2);
         a.Op(op::Construct, 1);
         a.Op(op::Dup).Op(op::PushByte).U8(0).Op(op::PushTrue).Op(op::SetProperty, n.runtime);
         a.Op(op::Dup).Op(op::PushByte).U8(1).Op(op::PushFalse).Op(op::SetProperty, n.runtime);
         a.Op(op::Coerce, n.vectorOfBoolean).Op(0xD5).Op(0xD1).Op(op::ReturnValue);
     },
     "var _local_1:Vector.<Boolean> = new <Boolean>[true, false];\nreturn _local_1;\n"},
    // Vector literals nested and side by side as arguments.
    {"VectorLiteralsAsArguments", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         auto literal = [&](std::vector<uint8_t> items) {
             a.Op(op::GetLex, n.Vector).Op(op::GetLex, n.Boolean).Op(op::ApplyType, 1);
             a.Op(op::PushByte).U8(static_cast<uint8_t>(items.size())).Op(op::Construct, 1);
             for (size_t i = 0; i < items.size(); ++i)
                 a.Op(op::Dup).Op(op::PushByte).U8(static_cast<uint8_t>(i)).Op(items[i]).Op(op::SetProperty, n.runtime);
         };
         a.Op(op::FindPropStrict, n.f);
         literal({op::PushTrue});
         literal({op::PushFalse, op::PushTrue});
         a.Op(op::CallPropVoid, n.f, 2).Op(op::ReturnVoid);
     },
     "f(new <Boolean>[true], new <Boolean>[false, true]);\n"},
    // Vector.<*>(list): the any type is pushed as null.
    {"VectorOfAnyType", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::GetLex, n.Vector).Op(op::PushNull).Op(op::ApplyType, 1).Op(op::GetGlobalScope);
         a.Op(op::PushByte).U8(1).Op(op::NewArray, 1).Op(op::Call, 1).Op(op::ReturnValue);
     },
     "return Vector.<*>([1]);\n"},
    // esc: new Object() filled name by name is an object literal.
    {"ObjectLiteral", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.Object).Op(op::ConstructProp, n.Object, 0);
         a.Op(op::Dup).Op(op::PushByte).U8(1).Op(op::SetProperty, n.x);
         a.Op(op::Dup).Op(op::FindPropStrict, n.g).Op(op::CallProperty, n.g, 0).Op(op::SetProperty, n.y);
         a.Op(op::ReturnValue);
     },
     "return {x:1, y:g()};\n"},
    // asc: trace(o.x = f()) through a temporary register; the call runs once.
    {"PropertyAssignmentUsedAsAValue", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD1).Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::Dup).Op(op::SetLocal, 2);
         a.Op(op::SetProperty, n.x);
         Trace(a, n, [&] { a.Op(op::GetLocal, 2); });
         a.Op(op::Kill, 2).Op(op::ReturnVoid);
     },
     "trace(param1.x = f());\n"},
    // asc: a.x = b.y = 42
    {"ChainOfPropertyAssignments", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD1).Op(0xD2).Op(op::PushByte).U8(42).Op(op::Dup).Op(op::SetLocal, 3).Op(op::SetProperty, n.y);
         a.Op(op::GetLocal, 3).Op(op::SetProperty, n.x).Op(op::Kill, 3).Op(op::ReturnVoid);
     },
     "param1.x = param2.y = 42;\n"},
    // x = --y: the stored value is the new one.
    {"PreDecrementKeptForAnotherStore", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindProperty, n.x).Op(op::GetLex, n.y).Op(op::Decrement).Op(op::Dup);
         a.Op(op::FindProperty, n.y).Op(op::Swap).Op(op::SetProperty, n.y).Op(op::SetProperty, n.x);
         a.Op(op::ReturnVoid);
     },
     "x = --y;\n"},
    // A store whose value is dropped afterwards is one statement, not two.
    {"StoreKeptThenDropped", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::Dup);
         a.Op(0xD1).Op(op::Swap).Op(op::SetProperty, n.x).Op(op::Pop).Op(op::ReturnVoid);
     },
     "param1.x = f();\n"},
    // Royale: x = y = 7 and trace(x = 1) on locals.
    {"LocalAssignmentsChainedAndAsArguments", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::PushByte).U8(0).Op(0xD5).Op(op::PushByte).U8(0).Op(0xD6);
         a.Op(op::PushByte).U8(7).Op(op::Dup).Op(op::ConvertI).Op(0xD6).Op(op::ConvertI).Op(0xD5);
         a.Op(op::GetLex, n.trace).Op(op::GetGlobalScope).Op(op::PushByte).U8(1).Op(op::Dup).Op(0xD5);
         a.Op(op::Call, 1).Op(op::Pop).Op(op::ReturnVoid);
     },
     "var _local_1:int = 0;\nvar _local_2:int = 0;\n_local_1 = _local_2 = 7;\ntrace(_local_1 = 1);\n"},
    // asc keeps a stored value instead of reading the local back: two statements.
    {"LocalKeptInsteadOfReadBack", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::PushNull).Op(0xD5);
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::Dup).Op(0xD5);
         a.Op(op::GetProperty, n.x).Op(op::ReturnValue);
     },
     "var _local_1:* = null;\n_local_1 = f();\nreturn _local_1.x;\n"},
    // No source form: the value goes into a named temporary.
    {"CallReadTwiceFromATemporary", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::SetLocal, 2);
         a.Op(op::GetLocal, 2).Op(op::GetLocal, 2).Op(op::Kill, 2).Op(op::Add).Op(op::ReturnValue);
     },
     "var _tmp1:* = f();\nreturn _tmp1 + _tmp1;\n"},
    {"CallDuplicatedIntoOneExpression", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::Dup).Op(op::Multiply);
         a.Op(op::ReturnValue);
     },
     "var _tmp1:* = f();\nreturn _tmp1 * _tmp1;\n"},
    // array[item++] = X, by Royale (inclocal) and by asc (dup; increment; setlocal).
    {"PostIncrementInAnIndex", 2,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         a.Op(0xD1).Op(0xD2).Op(op::IncLocalI, 2).Op(op::PushString, b.String("X")).Op(op::SetProperty, n.runtime);
         a.Op(0xD1).Op(0xD2).Op(op::Dup).Op(op::IncrementI).Op(0xD6).Op(op::PushString, b.String("Y"));
         a.Op(op::SetProperty, n.runtime).Op(op::ReturnVoid);
     },
     "param1[param2++] = \"X\";\nparam1[param2++] = \"Y\";\n"},
    // Royale: f(g(), x += 4) stores x + 4 in a register that is never
    // killed; g() still runs before the store.
    {"CompoundAssignmentAsAnArgument", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(op::FindPropStrict, n.g).Op(op::CallProperty, n.g, 0);
         a.Op(op::FindPropStrict, n.x).Op(op::Dup).Op(op::GetProperty, n.x).Op(op::PushByte).U8(4).Op(op::Add);
         a.Op(op::Dup).Op(op::SetLocal, 4).Op(op::SetProperty, n.x).Op(op::GetLocal, 4);
         a.Op(op::CallPropVoid, n.f, 2).Op(op::ReturnVoid);
     },
     "var _tmp1:* = g();\nvar _local_4:* = x + 4;\nx = _local_4;\nf(_tmp1, _local_4);\n"},
    // Royale: f(i, i++): the step belongs to the latest copy, not the first.
    {"PostIncrementOfTheLatestCopy", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(0xD1).Op(0xD1).Op(op::IncLocalI, 1).Op(op::CallPropVoid, n.f, 2);
         a.Op(op::ReturnVoid);
     },
     "f(param1, param1++);\n"},
    // Royale: ++i as a value is inclocal then getlocal; f(i++, ++i) keeps the order.
    {"PreIncrementAsAValue", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(0xD1).Op(op::IncLocalI, 1).Op(op::IncLocalI, 1).Op(0xD1);
         a.Op(op::CallPropVoid, n.f, 2);
         a.Op(op::FindPropStrict, n.f).Op(op::FindPropStrict, n.g).Op(op::CallProperty, n.g, 0);
         a.Op(op::DecLocalI, 1).Op(0xD1).Op(op::CallPropVoid, n.f, 2);
         Trace(a, n, [&] { a.Op(op::IncLocalI, 1).Op(0xD1); });
         a.Op(op::ReturnVoid);
     },
     "f(param1++, ++param1);\nf(g(), --param1);\nparam1++;\ntrace(param1);\n"},
};

// with (obj) { ... } from pushwith ... popscope.
const Shape kWithScopes[] = {
    // Royale: the object straight from getlex.
    {"WithOverAGlobal", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD0).Op(op::PushScope).Op(op::GetLex, n.Math).Op(op::PushWith);
         a.Op(op::FindPropStrict, n.trace).Op(op::FindPropStrict, n.abs).Op(op::PushByte).U8(0xF6);
         a.Op(op::CallProperty, n.abs, 1).Op(op::CallPropVoid, n.trace, 1);
         a.Op(op::PopScope).Op(op::ReturnVoid);
     },
     "with (Math)\n{\n\ttrace(abs(-10));\n}\n"},
    // asc: the object also kept in a register for the handlers, and code after the with.
    {"WithAroundABranchAndCodeAfter", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD0).Op(op::PushScope).Op(0xD1).Op(op::Dup).Op(op::SetLocal, 2).Op(op::PushWith);
         a.Op(op::GetLex, n.x).Branch(op::IfFalse, "skip");
         a.Op(op::FindProperty, n.y).Op(op::PushByte).U8(1).Op(op::SetProperty, n.y);
         a.Label("skip").Op(op::PopScope).Op(op::Kill, 2);
         a.Op(op::FindPropStrict, n.f).Op(op::CallPropVoid, n.f, 0).Op(op::ReturnVoid);
     },
     "with (param1)\n{\n\tif (x)\n\t{\n\t\ty = 1;\n\t}\n}\nf();\n"},
    // Some compilers push the activation with pushwith: no with statement.
    {"ActivationPushedWithPushWith", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD0).Op(op::PushScope).Op(op::NewActivation).Op(op::PushWith);
         a.Op(op::FindPropStrict, n.f).Op(op::CallPropVoid, n.f, 0).Op(op::PopScope).Op(op::ReturnVoid);
     },
     "f();\n"},
    // A named function expression keeps its name in a scope object of its own.
    {"NamedFunctionExpression", 0,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         Asm inner;
         inner.Op(op::ReturnVoid);
         const uint32_t m = test::AddMethod(b, {}, inner);
         a.Op(0xD0).Op(op::PushScope).Op(op::FindPropStrict, n.f).Op(op::NewObject, 0).Op(op::PushWith);
         a.Op(op::NewFunction, m).Op(op::Dup).Op(op::GetScopeObject, 1).Op(op::Swap).Op(op::SetProperty, n.g);
         a.Op(op::PopScope).Op(op::CallPropVoid, n.f, 1).Op(op::ReturnVoid);
     },
     "f(function g(  )\n{\n});\n"},
};

// A switch whose cases partly return and partly go on after it.
const Shape kSwitches[] = {
    // Royale: lookupswitch first, the cases after it, the shared code last.
    {"CasesThatReturnAndCasesThatGoOn", 1,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         a.Op(op::PushString, b.String("a")).Op(op::CoerceS).Op(0xD6);
         a.Op(0xD1).Op(op::ConvertI).Switch("default", {"zero", "one", "two"});
         a.Label("zero").Op(op::PushString, b.String("zero")).Op(op::ReturnValue);
         a.Label("one").Op(op::PushString, b.String("one")).Op(op::CoerceS).Op(0xD6).Branch(op::Jump, "after");
         a.Label("two").Op(op::PushString, b.String("two")).Op(op::ReturnValue);
         a.Label("default").Op(op::PushString, b.String("other")).Op(op::CoerceS).Op(0xD6);
         a.Label("after").Op(0xD2).Op(op::PushString, b.String("!")).Op(op::Add).Op(op::CoerceS).Op(0xD6);
         Trace(a, n, [&] { a.Op(0xD2); });
         a.Op(0xD2).Op(op::ReturnValue);
     },
     "var _local_2:String = \"a\";\nswitch (param1)\n{\n\tcase 0:\n\t\treturn \"zero\";\n\tcase 1:\n"
     "\t\t_local_2 = \"one\";\n\t\tbreak;\n\tcase 2:\n\t\treturn \"two\";\n\tdefault:\n\t\t_local_2 = \"other\";\n}\n"
     "_local_2 += \"!\";\ntrace(_local_2);\nreturn _local_2;\n"},
    // No default clause: the table's default is the shared code itself.
    {"NoDefaultClause", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(0xD1).Op(op::ConvertI).Switch("after", {"zero", "one"});
         a.Label("zero").Op(op::PushByte).U8(0).Op(op::ReturnValue);
         a.Label("one");
         Trace(a, n, [&] { a.Op(op::PushByte).U8(1); });
         a.Branch(op::Jump, "after");
         a.Label("after");
         Trace(a, n, [&] { a.Op(op::PushByte).U8(2); });
         a.Op(op::PushByte).U8(3).Op(op::ReturnValue);
     },
     "switch (param1)\n{\n\tcase 0:\n\t\treturn 0;\n\tcase 1:\n\t\ttrace(1);\n\t\tbreak;\n}\ntrace(2);\nreturn 3;\n"},
    // Royale: a switch over strings is a chain of tests after the cases; the shared code is printed once.
    {"StringCasesAsAChainOfTests", 1,
     [](Asm& a, AbcBuilder& b, const Names&) {
         a.Op(op::PushString, b.String("a")).Op(op::CoerceS).Op(0xD6).Op(0xD1).Op(0xD7).Branch(op::Jump, "tests");
         a.Label("x").Op(op::Label).Op(op::PushString, b.String("zero")).Op(op::ReturnValue);
         a.Label("y")
             .Op(op::Label)
             .Op(op::PushString, b.String("one"))
             .Op(op::CoerceS)
             .Op(0xD6)
             .Branch(op::Jump, "after");
         a.Label("z").Op(op::Label).Op(op::PushString, b.String("two")).Op(op::ReturnValue);
         a.Label("tests").Op(op::PushString, b.String("x")).Op(0xD3).Branch(op::IfStrictEq, "x");
         a.Op(op::PushString, b.String("y")).Op(0xD3).Branch(op::IfStrictEq, "y");
         a.Op(op::PushString, b.String("z")).Op(0xD3).Branch(op::IfStrictEq, "z");
         a.Label("after").Op(0xD2).Op(op::PushString, b.String("!")).Op(op::Add).Op(op::CoerceS).Op(0xD6);
         a.Op(0xD2).Op(op::ReturnValue);
     },
     "var _local_2:String = \"a\";\nvar _local_3:* = param1;\nif (\"x\" !== _local_3)\n{\n\tif (\"y\" !== "
     "_local_3)\n\t{\n"
     "\t\tif (\"z\" === _local_3)\n\t\t{\n\t\t\treturn \"two\";\n\t\t}\n\t}\n\telse\n\t{\n\t\t_local_2 = "
     "\"one\";\n\t}\n"
     "\t_local_2 += \"!\";\n\treturn _local_2;\n}\nreturn \"zero\";\n"},
};

// && and || where a branch keeps the negated test, and do-while loops.
const Shape kLogicAndLoops[] = {
    // !a && b: the copy the branch keeps is !a, the test is a.
    {"AndOverANegatedCopy", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         Trace(a, n,
               [&] { a.Op(0xD1).Op(op::Not).Op(op::Dup).Branch(op::IfFalse, "e").Op(op::Pop).Op(0xD2).Label("e"); });
         a.Op(op::ReturnVoid);
     },
     "trace(!param1 && param2);\n"},
    // x != null && y, tested as x == null.
    {"AndOverANegatedComparison", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         Trace(a, n, [&] {
             a.Op(0xD1).Op(op::PushNull).Op(op::Equals).Op(op::Not).Op(op::Dup).Branch(op::IfFalse, "e");
             a.Op(op::Pop).Op(0xD2).Label("e");
         });
         a.Op(op::ReturnVoid);
     },
     "trace(param1 != null && param2);\n"},
    // haxe: c ? x : false with a Boolean test.
    {"BooleanTestOrFalse", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         Trace(a, n, [&] {
             a.Op(op::PushFalse).Op(0xD1).Op(0xD2).Branch(op::IfNlt, "e").Op(op::Pop).Op(0xD2).Op(op::PushByte).U8(0);
             a.Op(op::GreaterThan).Op(op::ConvertB).Label("e");
         });
         a.Op(op::ReturnVoid);
     },
     "trace(param1 < param2 && param2 > 0);\n"},
    // Royale: do { } while (a > 0 && b < 10), the test a value shape over blocks.
    {"DoWhileWithAnAndTest", 2,
     [](Asm& a, AbcBuilder&, const Names&) {
         a.Label("top").Op(op::Label).Op(op::DecLocalI, 1);
         a.Op(0xD1).Op(op::PushByte).U8(0).Op(op::GreaterThan).Op(op::Dup).Branch(op::IfFalse, "t");
         a.Op(op::Pop).Op(0xD2).Op(op::PushByte).U8(10).Op(op::LessThan).Label("t").Branch(op::IfTrue, "top");
         a.Op(op::ReturnVoid);
     },
     "do\n{\n\tparam1--;\n}\nwhile (param1 > 0 && param2 < 10);\n"},
    // haxe: the loop enters at a bottom test that is always true; the real test leaves from inside.
    {"DoWhileEnteredAtAnAlwaysTrueTest", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::PushByte).U8(0).Op(op::ConvertI).Op(0xD6).Branch(op::Jump, "test");
         a.Label("body").Op(op::Label).Op(op::IncLocalI, 2);
         a.Op(0xD2).Op(0xD1).Branch(op::IfNlt, "leave");
         a.Label("test").Op(op::PushTrue).Branch(op::IfTrue, "body");
         a.Label("leave");
         Trace(a, n, [&] { a.Op(0xD2); });
         a.Op(op::ReturnVoid);
     },
     "var _local_2:int = 0;\ndo\n{\n\t_local_2++;\n}\nwhile (_local_2 < param1);\ntrace(_local_2);\n"},
};

class SharedValues : public ::testing::TestWithParam<Shape> {};
TEST_P(SharedValues, AreEvaluatedOnceInTheirSourceForm) { EXPECT_EQ(Decompiled(GetParam()), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(As3Decompile, SharedValues, ::testing::ValuesIn(kSharedValues),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

class WithScopes : public ::testing::TestWithParam<Shape> {};
TEST_P(WithScopes, PrintAsWithStatements) { EXPECT_EQ(Decompiled(GetParam()), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(As3Decompile, WithScopes, ::testing::ValuesIn(kWithScopes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

class SwitchesThatPartlyLeave : public ::testing::TestWithParam<Shape> {};
TEST_P(SwitchesThatPartlyLeave, AreFollowedByTheSharedCode) { EXPECT_EQ(Decompiled(GetParam()), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(As3Decompile, SwitchesThatPartlyLeave, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

class LogicAndLoops : public ::testing::TestWithParam<Shape> {};
TEST_P(LogicAndLoops, PrintAsTheSourceWroteThem) { EXPECT_EQ(Decompiled(GetParam()), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(As3Decompile, LogicAndLoops, ::testing::ValuesIn(kLogicAndLoops),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnel::as3

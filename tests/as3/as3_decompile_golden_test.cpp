// Golden source snippets for method bodies assembled in code: types,
// constants, precedence, calls, and every control construct.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

// Builds the multinames the golden cases share, in one builder. Members initialize in declaration
// order, so their pool indices follow that order. attr is an attribute name printed as .@id, and
// runtime is a late-bound name printed with brackets around the key.
struct Names {
    explicit Names(AbcBuilder& b)
        : trace(b.Public("", "trace")),
          f(b.Public("", "f")),
          g(b.Public("", "g")),
          x(b.Public("", "x")),
          y(b.Public("", "y")),
          Sprite(b.Public("flash.display", "Sprite")),
          intType(b.Public("", "int")),
          Number(b.Public("", "Number")),
          String(b.Public("", "String")),
          Error(b.Public("", "Error")),
          e(b.Public("", "e")),
          vector(b.TypeName(b.Public("__AS3__.vec", "Vector"), {b.Public("", "int")})),
          attr([&] {
              AbcMultiname mn;
              mn.kind = mn_kind::QNameA;
              mn.ns = b.Package("");
              mn.name = b.String("id");
              return b.Add(mn);
          }()),
          runtime([&] {
              AbcMultiname mn;
              mn.kind = mn_kind::MultinameL;
              mn.nsSet = b.NamespaceSet({b.Package("")});
              return b.Add(mn);
          }()) {}
    uint32_t trace, f, g, x, y, Sprite, intType, Number, String, Error, e, vector, attr, runtime;
};

// One golden case. params gives the number of untyped parameters, code emits the body and may add
// pool entries to the same builder, and expected is the exact text at depth 0.
struct Golden {
    const char* name;
    int params; // untyped parameters
    std::function<void(Asm&, AbcBuilder&, const Names&)> code;
    const char* expected;
};

// trace(<value on the stack>) as a statement.
void TraceTop(Asm& a, const Names& n) {
    a.Op(op::FindPropStrict, n.trace);
    a.Op(op::Swap);
    a.Op(op::CallPropVoid, n.trace, 1);
}

// Each entry runs through GoldenBodies: a fresh builder, the Names, then the case's code.
const Golden kGolden[] = {
    {"LocalsKeepTypeAndInitialValue", 0,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // The first store to each register declares it. The type comes from the pushed value or
         // the coercion: a byte gives int, a string String, ConvertD Number, and CoerceA *.
         a.Op(op::PushByte).U8(5).Op(0xD5);
         a.Op(op::PushDouble, b.Double(2.5)).Op(0xD6);
         a.Op(op::PushString, b.String("hi\"")).Op(0xD7);
         a.Op(op::PushTrue).Op(op::SetLocal, 4);
         a.Op(op::PushUInt, b.UInt(4294967295u)).Op(op::SetLocal, 5);
         // Null coerced to the Vector type declares a Vector.<int> local initialized to null.
         a.Op(op::PushNull).Op(op::Coerce, n.vector).Op(op::SetLocal, 6);
         a.Op(op::PushUndefined).Op(op::CoerceA).Op(op::SetLocal, 7);
         a.Op(op::PushNaN).Op(op::SetLocal, 8);
         a.Op(op::PushDouble, b.Double(1e-5)).Op(op::ConvertD).Op(op::SetLocal, 9);
         // 0xFF pushed as a byte and converted prints as -1, so the byte operand is read as
         // signed.
         a.Op(op::PushByte).U8(0xFF).Op(op::ConvertI).Op(op::SetLocal, 10);
         a.Op(op::ReturnVoid);
     },
     "var _local_1:int = 5;\n"
     "var _local_2:Number = 2.5;\n"
     "var _local_3:String = \"hi\\\"\";\n"
     "var _local_4:Boolean = true;\n"
     "var _local_5:uint = 4294967295;\n"
     "var _local_6:Vector.<int> = null;\n"
     "var _local_7:* = undefined;\n"
     "var _local_8:Number = NaN;\n"
     "var _local_9:Number = 1e-5;\n"
     "var _local_10:int = -1;\n"},
    {"SecondStoreAssigns", 0,
     [](Asm& a, AbcBuilder&, const Names&) {
         // The second store to the same register is a plain assignment. Increment, ConvertI and a
         // store back to the same register collapse to _local_1++.
         a.Op(op::PushByte).U8(1).Op(0xD5).Op(op::PushByte).U8(2).Op(0xD5);
         a.Op(0xD1).Op(op::Increment).Op(op::ConvertI).Op(0xD5).Op(op::ReturnVoid);
     },
     "var _local_1:int = 1;\n_local_1 = 2;\n_local_1++;\n"},
    {"PrecedenceNeedsOnlyTheParenthesesItMust", 3,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The expected text shows parentheses only where the tree needs them: (a + b) * c and a -
         // (b - c) keep them, while a + b * c and the left-leaning a - b - c do not.
         a.Op(0xD1).Op(0xD2).Op(op::Add).Op(0xD3).Op(op::Multiply);
         TraceTop(a, n);
         a.Op(0xD1).Op(0xD2).Op(0xD3).Op(op::Subtract).Op(op::Subtract);
         TraceTop(a, n);
         a.Op(0xD1).Op(0xD2).Op(0xD3).Op(op::Multiply).Op(op::Add);
         TraceTop(a, n);
         a.Op(0xD1).Op(0xD2).Op(op::Subtract).Op(0xD3).Op(op::Subtract);
         TraceTop(a, n);
         // A double negation prints as -(-param1), so the two signs never run together as a
         // decrement.
         a.Op(0xD1).Op(op::Negate).Op(op::Negate);
         TraceTop(a, n);
         a.Op(0xD1).Op(0xD2).Op(op::LessThan).Op(op::Not);
         TraceTop(a, n);
         // A bare push left on the stack at ReturnVoid adds no line. Compare the calls left on the
         // stack in the last golden case, which do print.
         a.Op(op::PushString, 0).Op(op::ReturnVoid);
     },
     "trace((param1 + param2) * param3);\n"
     "trace(param1 - (param2 - param3));\n"
     "trace(param1 + param2 * param3);\n"
     "trace(param1 - param2 - param3);\n"
     "trace(-(-param1));\n"
     "trace(!(param1 < param2));\n"},
    {"StringsNumbersAndDiscardedCalls", 0,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         a.Op(op::PushString, b.String("a")).Op(op::PushString, b.String("b")).Op(op::Add);
         TraceTop(a, n);
         // A call whose result is popped becomes the statement f(). A GetLex whose result is
         // popped prints nothing at all.
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::Pop);
         a.Op(op::GetLex, n.g).Op(op::Pop);
         // A store to a property of the receiver prints with an explicit this.
         a.Op(0xD0).Op(op::PushByte).U8(1).Op(op::SetProperty, n.x);
         a.Op(op::ReturnVoid);
     },
     "trace(\"a\" + \"b\");\nf();\nthis.x = 1;\n"},
    {"SuperConstructorAndSuperCalls", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Prints as super(param1), super.f(2) and return super.x.
         a.Op(0xD0).Op(0xD1).Op(op::ConstructSuper, 1);
         a.Op(0xD0).Op(op::PushByte).U8(2).Op(op::CallSuperVoid, n.f, 1);
         a.Op(0xD0).Op(op::GetSuper, n.x).Op(op::ReturnValue);
     },
     "super(param1);\nsuper.f(2);\nreturn super.x;\n"},
    {"OperatorsOfObjects", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Storing a constructed Sprite declares the local with type Sprite.
         a.Op(op::FindPropStrict, n.Sprite).Op(0xD1).Op(op::ConstructProp, n.Sprite, 1).Op(op::SetLocal, 3);
         a.Op(0xD1).Op(op::IsType, n.Sprite);
         TraceTop(a, n);
         a.Op(0xD1).Op(op::AsType, n.Sprite);
         TraceTop(a, n);
         // Another discarded push that must leave no line.
         a.Op(op::PushString, 0).Op(op::Pop);
         a.Op(0xD1).Op(0xD2).Op(op::In);
         TraceTop(a, n);
         // A DeleteProperty whose result is popped becomes a delete statement.
         a.Op(0xD2).Op(op::DeleteProperty, n.x).Op(op::Pop);
         a.Op(0xD2).Op(op::GetDescendants, n.x);
         TraceTop(a, n);
         a.Op(0xD2).Op(op::GetProperty, n.attr);
         TraceTop(a, n);
         // The runtime multiname takes its key from the stack, so param1 prints inside brackets
         // after param2.
         a.Op(0xD2).Op(0xD1).Op(op::GetProperty, n.runtime);
         TraceTop(a, n);
         a.Op(0xD1).Op(op::TypeOf);
         TraceTop(a, n);
         a.Op(op::ReturnVoid);
     },
     "var _local_3:Sprite = new Sprite(param1);\n"
     "trace(param1 is Sprite);\n"
     "trace(param1 as Sprite);\n"
     "trace(param1 in param2);\n"
     "delete param2.x;\n"
     "trace(param2..x);\n"
     "trace(param2.@id);\n"
     "trace(param2[param1]);\n"
     "trace(typeof param1);\n"},
    {"IfHonoursTheBranchDirection", 2,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // A branch over the body runs the body when the branch is not taken. IfNlt therefore
         // prints the plain comparison, IfLt prints it negated, and IfTrue on a value prints
         // !param1.
         a.Op(0xD1).Op(0xD2).Branch(op::IfNlt, "end");
         a.Op(op::PushString, b.String("less"));
         TraceTop(a, n);
         a.Label("end");
         a.Op(0xD1).Op(0xD2).Branch(op::IfLt, "end2");
         a.Op(op::PushString, b.String("not less"));
         TraceTop(a, n);
         a.Label("end2");
         a.Op(0xD1).Branch(op::IfTrue, "end3");
         a.Op(op::PushString, b.String("falsy"));
         TraceTop(a, n);
         a.Label("end3").Op(op::ReturnVoid);
     },
     "if (param1 < param2)\n{\n\ttrace(\"less\");\n}\n"
     "if (!(param1 < param2))\n{\n\ttrace(\"not less\");\n}\n"
     "if (!param1)\n{\n\ttrace(\"falsy\");\n}\n"},
    {"IfElseAndElseIf", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Each failed IfNe falls to the next test, and each then-part jumps to one shared end.
         // The nested if in the else part prints as else if.
         a.Op(0xD1).Op(op::PushByte).U8(1).Branch(op::IfNe, "else1");
         a.Op(op::PushByte).U8(10);
         TraceTop(a, n);
         a.Branch(op::Jump, "end");
         a.Label("else1").Op(0xD1).Op(op::PushByte).U8(2).Branch(op::IfNe, "else2");
         a.Op(op::PushByte).U8(20);
         TraceTop(a, n);
         a.Branch(op::Jump, "end");
         a.Label("else2").Op(op::PushByte).U8(30);
         TraceTop(a, n);
         a.Label("end").Op(op::ReturnVoid);
     },
     "if (param1 == 1)\n{\n\ttrace(10);\n}\nelse if (param1 == 2)\n{\n\ttrace(20);\n}\nelse\n{\n\ttrace(30);\n}\n"},
    {"WhileWithBreakAndContinue", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The loop jumps to its condition at the bottom and branches back to the body. Inside the
         // body, a jump to the end prints as break and a jump to the condition as continue.
         a.Branch(op::Jump, "cond");
         a.Label("body").Op(op::Label);
         a.Op(0xD1).Op(op::PushByte).U8(5).Branch(op::IfNe, "skip");
         a.Branch(op::Jump, "end");
         a.Label("skip").Op(0xD1).Op(op::PushByte).U8(7).Branch(op::IfNe, "go");
         a.Branch(op::Jump, "cond");
         a.Label("go").Op(0xD1);
         TraceTop(a, n);
         // DecLocalI on a parameter register prints as param1--.
         a.Op(op::DecLocalI, 1);
         a.Label("cond").Op(0xD1).Op(op::PushByte).U8(0).Branch(op::IfGt, "body");
         a.Label("end").Op(op::ReturnVoid);
     },
     "while (param1 > 0)\n{\n\tif (param1 == 5)\n\t{\n\t\tbreak;\n\t}\n\tif (param1 == 7)\n\t{\n\t\tcontinue;\n\t}\n"
     "\ttrace(param1);\n\tparam1--;\n}\n"},
    {"DoWhile", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // With no initial jump, the body runs once before the bottom test, so the loop prints as
         // do-while.
         a.Label("body").Op(op::Label).Op(0xD1);
         TraceTop(a, n);
         a.Op(op::IncLocalI, 1);
         a.Op(0xD1).Op(op::PushByte).U8(10).Branch(op::IfLt, "body");
         a.Op(op::ReturnVoid);
     },
     "do\n{\n\ttrace(param1);\n\tparam1++;\n}\nwhile (param1 < 10);\n"},
    {"ForLoop", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The store before the jump and the IncLocalI just before the condition are pulled into a
         // for header.
         a.Op(op::PushByte).U8(0).Op(0xD5).Branch(op::Jump, "cond");
         a.Label("body").Op(op::Label).Op(0xD1);
         TraceTop(a, n);
         a.Op(op::IncLocalI, 1);
         a.Label("cond").Op(0xD1).Op(op::PushByte).U8(3).Branch(op::IfLt, "body");
         a.Op(op::ReturnVoid);
     },
     "for (var _local_1:int = 0; _local_1 < 3; _local_1++)\n{\n\ttrace(_local_1);\n}\n"},
    {"ForWithContinueKeepsTheUpdate", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The continue jumps to the update rather than the condition. It still prints as
         // continue, and the increment stays in the header.
         a.Op(op::PushByte).U8(0).Op(0xD5).Branch(op::Jump, "cond");
         a.Label("body").Op(op::Label).Op(0xD1).Op(op::PushByte).U8(1).Branch(op::IfNe, "work");
         a.Branch(op::Jump, "update");
         a.Label("work").Op(0xD1);
         TraceTop(a, n);
         a.Label("update").Op(op::IncLocalI, 1);
         a.Label("cond").Op(0xD1).Op(op::PushByte).U8(3).Branch(op::IfLt, "body");
         a.Op(op::ReturnVoid);
     },
     "for (var _local_1:int = 0; _local_1 < 3; _local_1++)\n{\n\tif (_local_1 == 1)\n\t{\n\t\tcontinue;\n\t}\n"
     "\ttrace(_local_1);\n}\n"},
    {"SwitchFromTheCompilersDispatch", 1,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // The switch value is saved in register 2. A chain of IfStrictNe tests pushes a table
         // index: 0 for 1, 1 for 2 or 3, and 2 when nothing matches. For example, param1 = 3
         // pushes 1 and reaches c1 as a shared case 2 and case 3 label.
         a.Op(0xD1).Op(op::SetLocal, 2).Branch(op::Jump, "dispatch");
         a.Label("c0").Op(op::Label).Op(op::PushString, b.String("one"));
         TraceTop(a, n);
         a.Branch(op::Jump, "end");
         // This case has no jump to end, so it falls into the default, and the expected text has
         // no break after it.
         a.Label("c1").Op(op::Label).Op(op::PushString, b.String("two or three"));
         TraceTop(a, n);
         a.Label("cdef").Op(op::Label).Op(op::PushString, b.String("fall"));
         TraceTop(a, n);
         a.Branch(op::Jump, "end");
         a.Label("dispatch").Op(op::PushByte).U8(1).Op(op::GetLocal, 2).Branch(op::IfStrictNe, "n1");
         a.Op(op::PushByte).U8(0).Branch(op::Jump, "sw");
         a.Label("n1").Op(op::PushByte).U8(2).Op(op::GetLocal, 2).Branch(op::IfStrictNe, "n2");
         a.Op(op::PushByte).U8(1).Branch(op::Jump, "sw");
         a.Label("n2").Op(op::PushByte).U8(3).Op(op::GetLocal, 2).Branch(op::IfStrictNe, "n3");
         a.Op(op::PushByte).U8(1).Branch(op::Jump, "sw");
         a.Label("n3").Op(op::PushByte).U8(2);
         // The Kill of the saved value comes before the Switch and must not appear in the output.
         a.Label("sw").Op(op::Kill, 2).Switch("cdef", {"c0", "c1"});
         a.Label("end").Op(op::ReturnVoid);
     },
     "switch (param1)\n{\n\tcase 1:\n\t\ttrace(\"one\");\n\t\tbreak;\n\tcase 2:\n\tcase 3:\n\t\ttrace(\"two or "
     "three\");\n"
     "\tdefault:\n\t\ttrace(\"fall\");\n}\n"},
    // A dense table indexed by x - 1: labels 1, 2 and 4; slot 2 is a gap that goes to the default.
    {"SwitchTableOffsetByTheLowestCase", 1,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // Subtracting 1 makes the table start at the lowest case. For example, param1 = 4 gives
         // index 3 and reaches c4, and index 2 falls through to the default.
         a.Op(0xD1).Op(op::PushByte).U8(1).Op(op::Subtract).Switch("cdef", {"c1", "c2", "cdef", "c4"});
         a.Label("c1").Op(op::Label).Op(op::PushString, b.String("one")).Op(op::ReturnValue);
         a.Label("c2").Op(op::Label).Op(op::PushString, b.String("two")).Op(op::ReturnValue);
         a.Label("c4").Op(op::Label).Op(op::PushString, b.String("four")).Op(op::ReturnValue);
         a.Label("cdef").Op(op::Label).Op(op::PushString, b.String("other")).Op(op::ReturnValue);
         (void)n;
     },
     "switch (param1)\n{\n\tcase 1:\n\t\treturn \"one\";\n\tcase 2:\n\t\treturn \"two\";\n"
     "\tcase 4:\n\t\treturn \"four\";\n\tdefault:\n\t\treturn \"other\";\n}\n"},
    // getlocal r; inclocal_i r; setlocal s: s gets the value from before the increment.
    {"OldValueReadBeforeIncLocalIsPostIncrement", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::PushByte).U8(0).Op(op::SetLocal, 2);
         // The value pushed before IncLocalI is the one stored, so it prints as _local_2++ (and
         // the DecLocalI line below as _local_2--).
         a.Op(op::GetLocal, 2).Op(op::IncLocalI, 2).Op(op::ConvertI).Op(op::SetLocal, 3);
         a.Op(op::GetLocal, 2).Op(op::DecLocalI, 2).Op(op::ConvertI).Op(op::SetLocal, 3);
         // An increment that nothing reads first is a plain statement.
         a.Op(op::IncLocalI, 2).Op(op::GetLocal, 2);
         TraceTop(a, n);
         a.Op(op::ReturnVoid);
     },
     "var _local_2:int = 0;\nvar _local_3:int = _local_2++;\n_local_3 = _local_2--;\n_local_2++;\ntrace(_local_2);\n"},
    {"ForInAndForEach", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Emits the same loop twice, once with NextName for for-in and once with NextValue for
         // for-each. The label suffix keeps the two loops' labels apart, and the second loop's
         // variable is already declared, so it prints without var.
         for (int each = 0; each < 2; ++each) {
             const std::string s = std::to_string(each);
             a.Op(op::PushByte).U8(0).Op(op::SetLocal, 3).Op(0xD1).Op(op::CoerceA).Op(op::SetLocal, 4);
             a.Branch(op::Jump, "cond" + s);
             a.Label("body" + s).Op(op::Label).Op(op::GetLocal, 4).Op(op::GetLocal, 3);
             a.Op(each ? op::NextValue : op::NextName).Op(op::SetLocal, 2).Op(0xD2);
             TraceTop(a, n);
             // HasNext2 advances the object in register 4 and the index in register 3, then
             // branches back while entries remain.
             a.Label("cond" + s).Op(op::HasNext2, 4, 3).Branch(op::IfTrue, "body" + s);
             a.Op(op::Kill, 4).Op(op::Kill, 3);
         }
         a.Op(op::ReturnVoid);
     },
     "for (var _local_2:* in param1)\n{\n\ttrace(_local_2);\n}\n"
     "for each (_local_2 in param1)\n{\n\ttrace(_local_2);\n}\n"},
    // nextvalue; dup; setlocal: the tested copy is the loop variable, not a second nextvalue.
    {"ForEachValueTestedThroughADupIsTheLoopVariable", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The value is Dup'ed: one copy goes to the loop variable and the other is tested. The
         // test therefore prints against _local_2, and its IfFalse to the condition prints as
         // continue.
         a.Op(op::PushByte).U8(0).Op(op::SetLocal, 3).Op(0xD1).Op(op::CoerceA).Op(op::SetLocal, 4);
         a.Branch(op::Jump, "cond");
         a.Label("body").Op(op::Label).Op(op::GetLocal, 4).Op(op::GetLocal, 3).Op(op::NextValue);
         a.Op(op::Dup).Op(op::SetLocal, 2).Op(op::GetLex, n.String).Op(op::IsTypeLate).Branch(op::IfFalse, "cond");
         a.Op(0xD2);
         TraceTop(a, n);
         a.Label("cond").Op(op::HasNext2, 4, 3).Branch(op::IfTrue, "body");
         a.Op(op::Kill, 4).Op(op::Kill, 3).Op(op::ReturnVoid);
     },
     "for each (var _local_2:* in param1)\n{\n\tif (!(_local_2 is "
     "String))\n\t{\n\t\tcontinue;\n\t}\n\ttrace(_local_2);\n}\n"},
    {"TryCatch", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The code between from and to is the try range, and catch is the handler. The entry is
         // pushed to a.exceptions, which the runner copies onto the body. The catch variable read
         // through the scope slot prints as e.
         a.Label("from").Op(op::FindPropStrict, n.f).Op(op::CallPropVoid, n.f, 0);
         a.Label("to").Branch(op::Jump, "end");
         a.Label("catch").Op(0xD0).Op(op::PushScope).Op(op::NewCatch, 0).Op(op::Dup).Op(op::SetLocal, 1);
         a.Op(op::Dup).Op(op::PushScope).Op(op::Swap).Op(op::SetSlot, 1);
         a.Op(op::GetScopeObject, 1).Op(op::GetSlot, 1);
         TraceTop(a, n);
         a.Op(op::PopScope).Op(op::Kill, 1);
         a.Label("end").Op(op::ReturnVoid);
         AbcException ex;
         // Offsets are read only after every label has been emitted.
         ex.from = static_cast<uint32_t>(a.Offset("from"));
         ex.to = static_cast<uint32_t>(a.Offset("to"));
         ex.target = static_cast<uint32_t>(a.Offset("catch"));
         ex.type = n.Error;
         ex.varName = n.e;
         a.exceptions.push_back(ex);
     },
     "try\n{\n\tf();\n}\ncatch (e:Error)\n{\n\ttrace(e);\n}\n"},
    {"TryFinallyFromTheCatchAllAndDispatch", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The normal path pushes 0xFF (-1 as a signed byte) before reaching finally. The
         // catch-all handler saves the exception and pushes 0. After g(), the Switch sends 0 to
         // rethrow and -1 to its default, after.
         a.Label("from").Op(op::FindPropStrict, n.f).Op(op::CallPropVoid, n.f, 0).Op(op::PushByte).U8(0xFF);
         a.Label("to").Branch(op::Jump, "finally");
         a.Label("handler").Op(0xD0).Op(op::PushScope).Op(op::NewCatch, 0).Op(op::Dup).Op(op::SetLocal, 2);
         a.Op(op::PushScope).Op(op::PopScope).Op(op::Kill, 2).Op(op::CoerceA).Op(op::SetLocal, 3);
         a.Op(op::PushByte).U8(0).Branch(op::Jump, "finally");
         a.Label("rethrow").Op(op::Label).Op(op::GetLocal, 3).Op(op::Kill, 3).Op(op::Throw);
         a.Label("finally").Op(op::FindPropStrict, n.g).Op(op::CallPropVoid, n.g, 0);
         a.Switch("after", {"rethrow"});
         a.Label("after").Op(op::ReturnVoid);
         AbcException ex;
         ex.from = static_cast<uint32_t>(a.Offset("from"));
         ex.to = static_cast<uint32_t>(a.Offset("to"));
         ex.target = static_cast<uint32_t>(a.Offset("handler"));
         a.exceptions.push_back(ex);
     },
     "try\n{\n\tf();\n}\nfinally\n{\n\tg();\n}\n"},
    {"ReturnInsideTryWithFinally", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The result of f() waits in register 4 while index 1 goes to the finally dispatch.
         // Switch entry 1 is ret, which returns register 4, so the try prints as return f().
         a.Label("from").Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::CoerceA).Op(op::SetLocal, 4);
         a.Op(op::PushByte).U8(1);
         a.Label("to").Branch(op::Jump, "finally");
         a.Label("handler").Op(0xD0).Op(op::PushScope).Op(op::NewCatch, 0).Op(op::Dup).Op(op::SetLocal, 2);
         a.Op(op::PushScope).Op(op::PopScope).Op(op::Kill, 2).Op(op::CoerceA).Op(op::SetLocal, 3);
         a.Op(op::PushByte).U8(0).Branch(op::Jump, "finally");
         a.Label("rethrow").Op(op::Label).Op(op::GetLocal, 3).Op(op::Kill, 3).Op(op::Throw);
         a.Label("ret").Op(op::Label).Op(op::GetLocal, 4).Op(op::Kill, 4).Op(op::ReturnValue);
         a.Label("finally").Op(op::FindPropStrict, n.g).Op(op::CallPropVoid, n.g, 0);
         a.Switch("after", {"rethrow", "ret"});
         a.Label("after").Op(op::ReturnVoid);
         AbcException ex;
         ex.from = static_cast<uint32_t>(a.Offset("from"));
         ex.to = static_cast<uint32_t>(a.Offset("to"));
         ex.target = static_cast<uint32_t>(a.Offset("handler"));
         a.exceptions.push_back(ex);
     },
     "try\n{\n\treturn f();\n}\nfinally\n{\n\tg();\n}\n"},
    // A killed register stored again before it is read (a script's
    // completion value): every stored call still runs.
    {"KilledRegisterStoredAgainKeepsEveryCall", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::FindPropStrict, n.f).Op(op::CallProperty, n.f, 0).Op(op::CoerceA).Op(0xD5);
         a.Op(op::FindPropStrict, n.g).Op(op::CallProperty, n.g, 0).Op(op::CoerceA).Op(0xD5);
         // The Kill after ReturnValue cannot run, yet both stored calls must still print: the
         // first as a declaration, the second as an assignment.
         a.Op(0xD1).Op(op::ReturnValue).Op(op::Kill, 1);
     },
     "var _local_1:* = f();\n_local_1 = g();\nreturn _local_1;\n"},
    // A String local starts as null; its later stores coerce to String.
    {"LocalStartingAsNullTakesTheTypeItsStoresCoerceTo", 1,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Register 2 starts as null and later gets a CoerceS store, so it is declared String.
         // Register 3's ConvertI store does not give it a type, so it stays *.
         a.Op(op::PushNull).Op(0xD6);
         a.Op(0xD1).Op(op::CoerceS).Op(0xD6);
         a.Op(0xD2);
         TraceTop(a, n);
         a.Op(op::PushNull).Op(op::SetLocal, 3);
         a.Op(0xD1).Op(op::ConvertI).Op(op::SetLocal, 3);
         a.Op(op::GetLocal, 3);
         TraceTop(a, n);
         a.Op(op::ReturnVoid);
     },
     "var _local_2:String = null;\n_local_2 = param1;\ntrace(_local_2);\nvar _local_3:* = null;\n_local_3 = param1;\n"
     "trace(_local_3);\n"},
    // One name in two packages: each use keeps its package, the bare name would be ambiguous.
    {"NameOfTwoPackagesKeepsItsPackage", 0,
     [](Asm& a, AbcBuilder& b, const Names&) {
         // describeType is public in two packages, so each use keeps its package. getTimer is in
         // only one package and prints bare.
         const uint32_t mine = b.Public("avmplus", "describeType");
         const uint32_t theirs = b.Public("flash.utils", "describeType");
         const uint32_t once = b.Public("flash.utils", "getTimer");
         // Computed after the three names are added, because it reads the builder's pool as it
         // stands.
         b.abc.namesOfSeveralPackages = NamesOfSeveralPackages(b.abc);
         a.Op(op::FindPropStrict, mine).Op(op::PushNull).Op(op::PushByte).U8(2).Op(op::CallPropVoid, mine, 2);
         a.Op(op::GetLex, theirs).Op(op::GetGlobalScope).Op(op::PushNull).Op(op::Call, 1).Op(op::Pop);
         a.Op(op::FindPropStrict, once).Op(op::CallPropVoid, once, 0).Op(op::ReturnVoid);
     },
     "avmplus.describeType(null, 2);\nflash.utils.describeType(null);\ngetTimer();\n"},
    {"PostfixValuesStayInTheirExpression", 0,
     [](Asm& a, AbcBuilder&, const Names& n) {
         a.Op(op::PushByte).U8(0).Op(0xD5);
         // Dup keeps the old value for the call while the incremented copy is stored, which prints
         // as _local_1++. The property version below saves the old value in register 2 and prints
         // x--.
         a.Op(op::FindPropStrict, n.trace).Op(0xD1).Op(op::Dup).Op(op::IncrementI).Op(0xD5);
         a.Op(op::CallPropVoid, n.trace, 1);
         a.Op(op::FindPropStrict, n.trace).Op(op::FindPropStrict, n.x).Op(op::Dup).Op(op::GetProperty, n.x);
         a.Op(op::Dup).Op(op::SetLocal, 2).Op(op::Decrement).Op(op::SetProperty, n.x).Op(op::GetLocal, 2);
         a.Op(op::Kill, 2).Op(op::CallPropVoid, n.trace, 1).Op(op::ReturnVoid);
     },
     "var _local_1:int = 0;\ntrace(_local_1++);\ntrace(x--);\n"},
    {"ShortCircuitAndConditionalValues", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Dup, a conditional skip, then Pop and the other operand print as && (IfFalse) or ||
         // (IfTrue). Two branches that push different values join into a conditional expression,
         // and the || used as a multiplication operand keeps its parentheses.
         a.Op(0xD1).Op(op::Dup).Branch(op::IfFalse, "a1").Op(op::Pop).Op(0xD2).Label("a1");
         TraceTop(a, n);
         a.Op(0xD1).Op(op::Dup).Branch(op::IfTrue, "o1").Op(op::Pop).Op(0xD2).Label("o1");
         TraceTop(a, n);
         a.Op(0xD1).Branch(op::IfFalse, "t1").Op(op::PushByte).U8(1).Branch(op::Jump, "t2");
         a.Label("t1").Op(op::PushByte).U8(2).Label("t2");
         TraceTop(a, n);
         a.Op(0xD1).Op(op::Dup).Branch(op::IfTrue, "o2").Op(op::Pop).Op(0xD2).Label("o2");
         a.Op(op::PushByte).U8(3).Op(op::Multiply);
         TraceTop(a, n);
         a.Op(op::ReturnVoid);
     },
     "trace(param1 && param2);\ntrace(param1 || param2);\ntrace(param1 ? 1 : 2);\ntrace((param1 || param2) * 3);\n"},
    {"ShortCircuitOverComparisons", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // The Dup'ed comparison is the left side of && and Not gives the right side, so no
         // parentheses are needed.
         a.Op(0xD1).Op(op::PushByte).U8(1).Op(op::Equals).Op(op::Dup).Branch(op::IfFalse, "a1");
         a.Op(op::Pop).Op(0xD2).Op(op::Not).Label("a1");
         TraceTop(a, n);
         a.Op(op::ReturnVoid);
     },
     "trace(param1 == 1 && !param2);\n"},
    {"ConditionsJoinedByTheirBranches", 2,
     [](Asm& a, AbcBuilder&, const Names& n) {
         // Two IfFalse branches to one end join as &&. IfTrue into the body, followed by IfFalse
         // to the end, joins as ||.
         a.Op(0xD1).Branch(op::IfFalse, "end").Op(0xD2).Branch(op::IfFalse, "end");
         a.Op(op::PushByte).U8(1);
         TraceTop(a, n);
         a.Label("end").Op(0xD1).Branch(op::IfTrue, "then").Op(0xD2).Branch(op::IfFalse, "end2");
         a.Label("then").Op(op::PushByte).U8(2);
         TraceTop(a, n);
         a.Label("end2").Op(op::ReturnVoid);
     },
     "if (param1 && param2)\n{\n\ttrace(1);\n}\nif (param1 || param2)\n{\n\ttrace(2);\n}\n"},
    {"ClosuresAreNestedFunctions", 0,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         Asm inner;
         inner.Op(0xD1).Op(op::ReturnValue);
         // The inner method is added to the same builder, and NewFunction names it by index. It
         // prints as a function expression with its typed parameter, and the local it is stored in
         // is typed Function.
         uint32_t m = test::AddMethod(b, {n.intType}, inner);
         a.Op(op::NewFunction, m).Op(0xD5).Op(op::ReturnVoid);
     },
     "var _local_1:Function = function ( param1:int )\n{\n\treturn param1;\n};\n"},
    // As statements these would read as a block and as a function declaration.
    {"StatementsStartingWithAnObjectOrAFunctionTakeParentheses", 0,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // Calls on a new empty object and on a called function expression are wrapped in
         // parentheses. The {} passed as an argument is not.
         a.Op(op::NewObject, 0).Op(op::CallPropVoid, n.f, 0);
         Asm inner;
         inner.Op(op::ReturnVoid);
         a.Op(op::NewFunction, test::AddMethod(b, {}, inner)).Op(op::GetGlobalScope).Op(op::Call, 0).Op(op::Pop);
         a.Op(op::FindPropStrict, n.f).Op(op::NewObject, 0).Op(op::CallPropVoid, n.f, 1);
         a.Op(op::ReturnVoid);
     },
     "({}.f());\n(function (  )\n{\n})();\nf({});\n"},
    {"ReturnsAndThrows", 1,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // IfFalse over the throw makes the throw the then-part, and the return after it is the
         // rest of the body.
         a.Op(0xD1).Branch(op::IfFalse, "else").Op(op::FindPropStrict, n.Error);
         a.Op(op::PushString, b.String("bad")).Op(op::ConstructProp, n.Error, 1).Op(op::Throw);
         a.Label("else").Op(op::PushByte).U8(4).Op(op::ReturnValue);
     },
     "if (param1)\n{\n\tthrow new Error(\"bad\");\n}\nreturn 4;\n"},
    // The result of the last call is left on the stack, not popped.
    {"CallLeftOnTheStackBeforeReturnVoidStillRuns", 1,
     [](Asm& a, AbcBuilder& b, const Names& n) {
         // The Call results are never popped. The ReturnVoid must not hide them: each still prints
         // as a call statement.
         a.Op(op::GetLex, n.trace).Op(op::GetGlobalScope).Op(op::PushString, b.String("a")).Op(op::Call, 1);
         a.Op(op::GetLex, n.trace).Op(op::GetGlobalScope).Op(0xD1).Op(op::Call, 1);
         a.Op(op::ReturnVoid);
     },
     "trace(\"a\");\ntrace(param1);\n"},
};

class GoldenBodies : public ::testing::TestWithParam<Golden> {};

// Each case gets a fresh builder, so pool indices start over. Names is built before the case's
// code, so its entries come first. The exceptions are copied onto the last body, which belongs to
// the outer method because its AddMethod runs after any inner AddMethod in the case.
TEST_P(GoldenBodies, PrintsTheExpectedSource) {
    const Golden& g = GetParam();
    AbcBuilder b;
    Names n(b);
    Asm a;
    g.code(a, b, n);
    uint32_t method = test::AddMethod(b, std::vector<uint32_t>(static_cast<size_t>(g.params), 0), a);
    b.abc.bodies.back().exceptions = a.exceptions;
    BodyText text = test::Decompile(b, method);
    EXPECT_EQ(text.text, g.expected);
    EXPECT_TRUE(text.complete);
}

// The Golden name becomes the test name, so each case reports under its own label.
INSTANTIATE_TEST_SUITE_P(As3Decompile, GoldenBodies, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

// A closure-captured local stored by name through the scope chain
// (findpropstrict n; setproperty n) is declared at its first store.
TEST(As3Decompile, CapturedLocalStoredByNameIsDeclared) {
    // The activation holds slot trait x:int in slot 1. A store by name through FindPropStrict and
    // SetProperty is declared at its first store with the slot's type, and the second store is a
    // plain assignment.
    AbcBuilder b;
    Names n(b);
    Asm a;
    a.Op(op::GetLocal0).Op(op::PushScope).Op(op::NewActivation).Op(op::PushScope);
    a.Op(op::FindPropStrict, n.x).Op(0xD1).Op(op::SetProperty, n.x);
    a.Op(op::FindPropStrict, n.x).Op(op::PushByte).U8(2).Op(op::SetProperty, n.x);
    a.Op(op::ReturnVoid);
    uint32_t method = test::AddMethod(b, {0}, a);
    b.abc.bodies.back().traits = {AbcBuilder::Slot(n.x, n.intType)};
    b.abc.bodies.back().traits[0].slotId = 1;
    BodyText text = test::Decompile(b, method);
    EXPECT_EQ(text.text, "var x:int = param1;\nx = 2;\n");
    EXPECT_TRUE(text.complete);
}

// A captured local the body never stores is declared at the top.
TEST(As3Decompile, CapturedLocalNeverStoredIsDeclaredAtTheTop) {
    // A captured local that is only read gets a declaration at the top, with no initializer, typed
    // from its slot trait.
    AbcBuilder b;
    Names n(b);
    Asm a;
    a.Op(op::GetLocal0).Op(op::PushScope).Op(op::NewActivation).Op(op::PushScope);
    a.Op(op::FindPropStrict, n.trace).Op(op::GetLex, n.y).Op(op::CallPropVoid, n.trace, 1).Op(op::ReturnVoid);
    uint32_t method = test::AddMethod(b, {}, a);
    b.abc.bodies.back().traits = {AbcBuilder::Slot(n.y, n.Number)};
    b.abc.bodies.back().traits[0].slotId = 1;
    BodyText text = test::Decompile(b, method);
    EXPECT_EQ(text.text, "var y:Number;\ntrace(y);\n");
    EXPECT_TRUE(text.complete);
}

// In a static method local 0 is the class object: new this(1) is new Circle(1).
TEST(As3Decompile, StaticMethodReceiverIsTheClass) {
    // The same code prints twice. As a Class-owned method, local 0 is named through ownerIndex's
    // class; as an Instance-owned method, it stays this.
    AbcBuilder b;
    Asm a;
    a.Op(op::GetLocal0).Op(op::PushByte).U8(1).Op(op::Construct, 1).Op(op::ReturnValue);
    uint32_t cls = b.Class(b.Public("shapes", "Circle"), 0);
    uint32_t method = test::AddMethod(b, {}, a);
    b.abc.methods[method].owner = MethodOwner::Class;
    b.abc.methods[method].ownerIndex = cls;
    EXPECT_EQ(test::Decompile(b, method).text, "return new Circle(1);\n");
    b.abc.methods[method].owner = MethodOwner::Instance;
    EXPECT_EQ(test::Decompile(b, method).text, "return new this(1);\n");
}

TEST(As3Decompile, DepthIndentsEveryLine) {
    AbcBuilder b;
    Names n(b);
    Asm a;
    a.Op(0xD1).Branch(op::IfFalse, "end").Op(op::PushByte).U8(1);
    TraceTop(a, n);
    a.Label("end").Op(op::ReturnVoid);
    uint32_t method = test::AddMethod(b, {0}, a);
    // Depth 2 puts two tabs before every line, braces included, and the if body gets one tab more.
    EXPECT_EQ(DecompileMethodBody(b.abc, method, 2).text, "\t\tif (param1)\n\t\t{\n\t\t\ttrace(1);\n\t\t}\n");
}

// An unreadable body is marked incomplete and its text starts with a comment. A method with no
// body, and method index 9999 beyond the pool, are also returned as incomplete instead of failing.
TEST(As3Decompile, BodiesThatCannotBeReadAreMarkedIncomplete) {
    AbcBuilder b;
    Asm a;
    a.Op(0x33); // not an instruction
    uint32_t method = test::AddMethod(b, {}, a);
    BodyText text = test::Decompile(b, method);
    EXPECT_FALSE(text.complete);
    EXPECT_EQ(text.text.rfind("// ", 0), 0u) << text.text;
    uint32_t bodiless = b.Method();
    EXPECT_FALSE(test::Decompile(b, bodiless).complete);
    EXPECT_FALSE(DecompileMethodBody(b.abc, 9999, 0).complete);
}

// A Pop on an empty stack must mark the body incomplete with the marker, not print something that
// looks complete.
TEST(As3Decompile, StackUnderflowIsReportedNotHidden) {
    AbcBuilder b;
    Asm a;
    a.Op(op::Pop).Op(op::ReturnValue);
    uint32_t method = test::AddMethod(b, {}, a);
    BodyText text = test::Decompile(b, method);
    EXPECT_FALSE(text.complete);
    EXPECT_NE(text.text.find("// decompilation incomplete"), std::string::npos);
}

} // namespace
} // namespace tarnel::as3

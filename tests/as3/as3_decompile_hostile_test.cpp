// Hostile bodies finish, stay bounded and say when they are incomplete.
#include <gtest/gtest.h>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

TEST(As3DecompileHostile, SelfBranchesBecomeEndlessLoops) {
    AbcBuilder b;
    Asm a;
    // A Jump whose target is its own label gives the body no exit, so the expected text is an
    // endless loop with no return after it.
    a.Label("self").Branch(op::Jump, "self");
    BodyText text = test::Decompile(b, test::AddMethod(b, {}, a));
    EXPECT_EQ(text.text, "while (true)\n{\n}\n");

    Asm c;
    // IfTrue on a constant true branches back to "top". The expected text is a do-while on true,
    // and the ReturnVoid after the branch does not appear in it.
    c.Label("top").Op(op::PushTrue).Branch(op::IfTrue, "top").Op(op::ReturnVoid);
    EXPECT_EQ(test::Decompile(b, test::AddMethod(b, {}, c)).text, "do\n{\n}\nwhile (true);\n");
}

TEST(As3DecompileHostile, NewfunctionCyclesStopAtTheCycle) {
    AbcBuilder b;
    // Method m0 makes m1, which makes m0 again; m2 makes itself.
    uint32_t m0 = b.Method(), m1 = b.Method(), m2 = b.Method();
    // Gives method m a body that makes a closure of inner, drops it and returns, then points m at
    // the body Body just appended: index bodies.size() - 1.
    auto body = [&](uint32_t m, uint32_t inner) {
        Asm a;
        a.Op(op::NewFunction, inner).Op(op::Pop).Op(op::ReturnVoid);
        b.Body(m, a.Bytes());
        b.abc.methods[m].body = static_cast<uint32_t>(b.abc.bodies.size() - 1);
    };
    body(m0, m1);
    body(m1, m0);
    // m0 and m1 form a two-method cycle and m2 a one-method cycle. Each checked start must end
    // incomplete and carry the visible marker.
    body(m2, m2);
    for (uint32_t m : {m0, m2}) {
        BodyText text = test::Decompile(b, m);
        EXPECT_FALSE(text.complete);
        EXPECT_NE(text.text.find("// decompilation incomplete"), std::string::npos) << text.text;
    }
}

TEST(As3DecompileHostile, DeeplyNestedFunctionsAreCut) {
    AbcBuilder b;
    std::vector<uint32_t> methods;
    // Forty methods, each making the next as a closure, nest closures 39 deep from methods[0].
    for (int i = 0; i < 40; ++i) methods.push_back(b.Method());
    for (size_t i = 0; i < methods.size(); ++i) {
        Asm a;
        // Every method but the last returns the closure it made; the last returns void and ends
        // the chain.
        if (i + 1 < methods.size()) a.Op(op::NewFunction, methods[i + 1]).Op(op::ReturnValue);
        else a.Op(op::ReturnVoid);
        b.Body(methods[i], a.Bytes());
        b.abc.methods[methods[i]].body = static_cast<uint32_t>(b.abc.bodies.size() - 1);
    }
    BodyText text = test::Decompile(b, methods[0]);
    EXPECT_FALSE(text.complete);
    EXPECT_LT(text.text.size(), 100000u);
}

TEST(As3DecompileHostile, HugeLookupswitchFinishes) {
    AbcBuilder b;
    Asm a;
    a.Op(op::GetLocal, 1);
    // 200000 case targets all lead to "end" except index 7, so one real case sits among a huge
    // jump table.
    std::vector<std::string> cases(200000, "end");
    cases[7] = "seven";
    a.Switch("end", cases);
    a.Label("seven").Op(op::PushByte).U8(7).Op(op::ReturnValue);
    a.Label("end").Op(op::ReturnVoid);
    BodyText text = test::Decompile(b, test::AddMethod(b, {0}, a));
    EXPECT_NE(text.text.find("case 7:\n\t\treturn 7;"), std::string::npos);
    // The text may exceed kBodyTextCap by at most 4096 bytes.
    EXPECT_LE(text.text.size(), kBodyTextCap + 4096);
}

TEST(As3DecompileHostile, HighRegistersAreNamedLikeOthers) {
    AbcBuilder b;
    Asm a;
    // SetLocal and GetLocal take the register index as an operand, so 300 is encoded like any low
    // register and must print with the same _local_N name.
    a.Op(op::PushByte).U8(1).Op(op::SetLocal, 300).Op(op::GetLocal, 300).Op(op::ReturnValue);
    BodyText text = test::Decompile(b, test::AddMethod(b, {}, a));
    EXPECT_EQ(text.text, "var _local_300:int = 1;\nreturn _local_300;\n");
    EXPECT_TRUE(text.complete);
}

TEST(As3DecompileHostile, DupAddDoublingIsCappedAndMarked) {
    AbcBuilder b;
    Asm a;
    a.Op(op::PushByte).U8(1);
    // Each Dup then Add doubles the printed expression: after n rounds the value would print as
    // 2^n ones. With 5000 rounds the text must be cut and marked, and stay under 2u << 20 =
    // 2097152 bytes.
    for (int i = 0; i < 5000; ++i) a.Op(op::Dup).Op(op::Add);
    a.Op(op::ReturnValue);
    BodyText text = test::Decompile(b, test::AddMethod(b, {}, a));
    EXPECT_FALSE(text.complete);
    EXPECT_LT(text.text.size(), 2u << 20);
}

TEST(As3DecompileHostile, LargeDataTablesPrintWhole) {
    // A 256 x 256 table of numbers, as image code carries: far larger than any
    // expression a person writes, but real data that must not be cut.
    AbcBuilder b;
    Asm a;
    for (int row = 0; row < 256; ++row) {
        // Row values are i % 100, so each row runs 0..99 twice and then 0..55. Element 255 is 55,
        // which is why the text must end in "53, 54, 55]]".
        for (int i = 0; i < 256; ++i) a.Op(op::PushByte).U8(static_cast<uint8_t>(i % 100));
        a.Op(op::NewArray, 256);
    }
    // The outer NewArray gathers the 256 rows, 65536 numbers in all, and the whole table must
    // print without a "too large" note.
    a.Op(op::NewArray, 256).Op(op::ReturnValue);
    BodyText text = test::Decompile(b, test::AddMethod(b, {}, a));
    EXPECT_TRUE(text.complete);
    EXPECT_EQ(text.text.find("too large"), std::string::npos);
    EXPECT_NE(text.text.find("[[0, 1, 2,"), std::string::npos);
    EXPECT_NE(text.text.find("53, 54, 55]]"), std::string::npos);
}

TEST(As3DecompileHostile, DeepExpressionsAndNestingAreCut) {
    AbcBuilder b;
    Asm deep;
    deep.Op(op::PushByte).U8(1);
    // 20000 subtractions build a left-deep chain ((1 - 1) - 1)..., which must be cut rather than
    // printed whole.
    for (int i = 0; i < 20000; ++i) deep.Op(op::PushByte).U8(1).Op(op::Subtract);
    deep.Op(op::ReturnValue);
    EXPECT_FALSE(test::Decompile(b, test::AddMethod(b, {}, deep)).complete);

    Asm ifs;
    // Three thousand IfFalse branches share one target, so they can merge into one condition.
    for (int i = 0; i < 3000; ++i) ifs.Op(op::GetLocal, 1).Branch(op::IfFalse, "end");
    ifs.Op(op::PushByte).U8(1).Op(op::ReturnValue);
    ifs.Label("end").Op(op::ReturnVoid);
    BodyText text = test::Decompile(b, test::AddMethod(b, {0}, ifs));
    // Either joined into one condition or cut where nesting gets too deep; never a crash.
    EXPECT_LE(text.text.size(), kBodyTextCap + 4096);

    Asm nested;
    for (int i = 0; i < 3000; ++i) {
        // Each branch goes to its own label, with an IncLocalI between, so every test guards the
        // rest of the code.
        nested.Op(op::GetLocal, 1).Branch(op::IfFalse, "e" + std::to_string(i));
        nested.Op(op::IncLocalI, 2);
    }
    // Labels are placed from e2999 down to e0, so the innermost branch closes first and the ifs
    // nest 3000 deep.
    for (int i = 2999; i >= 0; --i) nested.Label("e" + std::to_string(i)).Op(op::Nop);
    nested.Op(op::ReturnVoid);
    BodyText cut = test::Decompile(b, test::AddMethod(b, {0}, nested));
    EXPECT_FALSE(cut.complete);
    EXPECT_NE(cut.text.find("nesting too deep"), std::string::npos);
}

TEST(As3DecompileHostile, LongBodiesAreCutAtTheTextCap) {
    AbcBuilder b;
    const uint32_t trace = b.Public("", "trace");
    const uint32_t text = b.String(std::string(200, 'x'));
    Asm a;
    // Each call prints as trace("...") with 200 x's, about 211 characters, so 30000 of them would
    // be over six million characters.
    for (int i = 0; i < 30000; ++i)
        a.Op(op::FindPropStrict, trace).Op(op::PushString, text).Op(op::CallPropVoid, trace, 1);
    a.Op(op::ReturnVoid);
    BodyText body = test::Decompile(b, test::AddMethod(b, {}, a));
    EXPECT_FALSE(body.complete);
    // 200 bytes past the cap leave room for the closing "text too long" note.
    EXPECT_LE(body.text.size(), kBodyTextCap + 200);
    EXPECT_NE(body.text.find("// decompilation incomplete: text too long"), std::string::npos);
}

TEST(As3DecompileHostile, TangledJumpsFinish) {
    AbcBuilder b;
    // Two blocks entering each other's middle (not a natural loop).
    Asm a;
    // Entry jumps straight into b, while a and b each branch into the other's body, so no block
    // dominates the loop.
    a.Op(op::GetLocal, 1).Branch(op::IfTrue, "b");
    a.Label("a").Op(op::IncLocalI, 2).Op(op::GetLocal, 2).Branch(op::IfTrue, "b").Op(op::ReturnVoid);
    a.Label("b").Op(op::DecLocalI, 2).Op(op::GetLocal, 2).Branch(op::IfTrue, "a").Op(op::ReturnVoid);
    BodyText text = test::Decompile(b, test::AddMethod(b, {0}, a));
    // Only a size bound is checked: the shape of the output for this irreducible flow is left
    // open.
    EXPECT_LE(text.text.size(), 100000u);
}

} // namespace
} // namespace tarnel::as3

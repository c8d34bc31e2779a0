// Whole ABC blocks: every script trait printed as a package file whose
// method bodies come from the decompiler.
#include <gtest/gtest.h>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

// Replaces the code of a method that already has a body.
void SetCode(AbcBuilder& b, uint32_t method, const Asm& code) {
    // Every body whose method field matches gets the new bytes. A method without a body is not
    // given one.
    for (AbcMethodBody& body : b.abc.bodies)
        if (body.method == method) body.code = code.Bytes();
}

TEST(As3DecompileBlock, ClassesCarryDecompiledBodies) {
    AbcBuilder b;
    const uint32_t trace = b.Public("", "trace");
    const uint32_t cls = b.Class(b.Public("com.acme", "Widget"), b.Public("flash.display", "Sprite"));
    Asm ctor;
    ctor.Op(0xD0).Op(op::PushScope).Op(0xD0).Op(op::ConstructSuper, 0);
    ctor.Op(op::FindPropStrict, trace).Op(op::PushString, b.String("made")).Op(op::CallPropVoid, trace, 1);
    ctor.Op(op::ReturnVoid);
    SetCode(b, b.abc.instances[cls].init, ctor);
    Asm size;
    size.Op(0xD1).Op(op::PushByte).U8(2).Op(op::Multiply).Op(op::ReturnValue);
    // One int parameter and a Number return type. Its body is expected to print as return param1 *
    // 2.
    const uint32_t method = b.Method({b.Public("", "int")}, b.Public("", "Number"));
    b.Body(method, size.Bytes());
    b.abc.instances[cls].traits.push_back(AbcBuilder::MethodTrait(b.Public("", "twice"), method));
    b.ScriptForClass(cls);

    std::string error;
    std::vector<ClassText> classes = DecompileAbcBlock(b.Bytes(), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].qualifiedName, "com.acme.Widget");
    EXPECT_TRUE(classes[0].complete);
    const std::string& text = classes[0].text;
    EXPECT_NE(text.find("package com.acme"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tsuper();\n\t\t\ttrace(\"made\");\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\treturn param1 * 2;\n"), std::string::npos) << text;
}

// A block that fails to parse yields no classes and a non-empty error, instead of partial output.
TEST(As3DecompileBlock, BlocksThatDoNotParseGiveNoClasses) {
    std::string error;
    const std::vector<uint8_t> junk{0x10, 0x00, 0x2E, 0x00, 0xFF, 0xFF};
    EXPECT_TRUE(DecompileAbcBlock(junk, error).empty());
    EXPECT_FALSE(error.empty());
}

// One unreadable constructor body still returns the class, but marks it incomplete and puts the
// incompleteness marker in its text.
TEST(As3DecompileBlock, AnIncompleteBodyMakesTheClassIncomplete) {
    AbcBuilder b;
    const uint32_t cls = b.Class(b.Public("", "Broken"), b.Public("", "Object"));
    Asm bad;
    bad.Op(op::Pop).Op(op::ReturnVoid); // pops an empty stack
    SetCode(b, b.abc.instances[cls].init, bad);
    b.ScriptForClass(cls);
    std::string error;
    std::vector<ClassText> classes = DecompileAbcBlock(b.Bytes(), error);
    ASSERT_EQ(classes.size(), 1u) << error;
    EXPECT_FALSE(classes[0].complete);
    EXPECT_NE(classes[0].text.find("// decompilation incomplete"), std::string::npos) << classes[0].text;
}

} // namespace
} // namespace tarnel::as3

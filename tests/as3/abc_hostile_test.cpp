// Blocks that are valid by their counts and indexes but built to make
// naive walks explode: shared type parameters, long chains of nested
// functions, classes inside classes.
#include <gtest/gtest.h>

#include "as3/abc_builder.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/class_printer.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Code;

// Returns an empty BodyText for every method, so the printed output does not depend on method
// bodies.
BodyText NoBody(const AbcBlock&, uint32_t, int) { return {}; }

TEST(AbcHostile, SharedTypeParametersStayBounded) {
    // Each level names the one below 50 times: 50^12 parameters in all.
    AbcBuilder b;
    uint32_t vec = b.Public("__AS3__.vec", "Vector");
    uint32_t level = b.Public("deep", "Leaf");
    for (int i = 0; i < 12; ++i) level = b.TypeName(vec, std::vector<uint32_t>(50, level));
    uint32_t c = b.Class(b.Public("", "Host"), 0);
    b.abc.instances[c].traits = {AbcBuilder::Slot(b.Public("", "v"), level)};
    b.ScriptForClass(c);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    // These limits check that the output does not grow with the full expansion. The type text
    // stays under 4096 characters, the only import is deep.Leaf, and the printed script stays
    // under 8192 characters.
    EXPECT_LT(TypeText(abc, level).size(), 4096u);
    EXPECT_EQ(abc.instances[c].imports, std::vector<std::string>{"deep.Leaf"});
    EXPECT_LT(PrintScriptTrait(abc, 0, NoBody).text.size(), 8192u);
}

// Method i's code refers through opcode 0x40 to method i + 1, and only the last method names
// far.away.Thing. The import can therefore be found only by following all 30000 links.
TEST(AbcHostile, LongChainOfNestedFunctions) {
    AbcBuilder b;
    const uint32_t count = 30000;
    uint32_t first = static_cast<uint32_t>(b.abc.methods.size());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t m = b.Method();
        Code code;
        if (i + 1 < count) code.Op(0x40).U30(m + 1).Op(0x29);
        else code.Op(0x60).U30(b.Public("far.away", "Thing")).Op(0x29);
        b.Body(m, code.Op(0x47).bytes);
    }
    uint32_t c = b.Class(b.Public("", "Chain"), 0);
    b.abc.bodies.erase(b.abc.bodies.end() - 1); // the class's own initialiser bodies are replaced
    b.abc.bodies.erase(b.abc.bodies.end() - 1);
    // Making the chain's first method the instance initialiser is what connects the chain to the
    // class.
    b.abc.instances[c].init = first;
    b.abc.classes[c].init = b.MethodWithBody();
    b.ScriptForClass(c);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    EXPECT_EQ(abc.instances[c].imports, std::vector<std::string>{"far.away.Thing"});
}

// The class's instance traits hold a class trait that names the class itself by index c. Printing
// must stop and mark that trait rather than print the class again inside itself.
TEST(AbcHostile, ClassInsideItsOwnClass) {
    AbcBuilder b;
    uint32_t c = b.Class(b.Public("", "Loop"), 0);
    b.abc.instances[c].traits = {AbcBuilder::ClassTrait(b.abc.instances[c].name, c)};
    b.ScriptForClass(c);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    ClassText t = PrintScriptTrait(abc, 0, NoBody);
    EXPECT_FALSE(t.complete);
    EXPECT_NE(t.text.find("// (not printed: class trait inside a class)"), std::string::npos) << t.text;
}

} // namespace
} // namespace tarnel::as3

#include "engine/as3/abc_imports.h"

#include <gtest/gtest.h>

#include "as3/abc_builder.h"
#include "engine/as3/abc_reader.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Code;

TEST(AbcImports, CollectsPackageDefinitionsTheClassFileNames) {
    AbcBuilder b;
    uint32_t c = b.Class(b.Public("com.acme", "Widget"), b.Public("flash.display", "Sprite"));
    AbcInstance& in = b.abc.instances[c];
    in.interfaces = {b.Public("flash.events", "IEventDispatcher")};
    uint32_t point = b.Public("flash.geom", "Point");
    uint32_t vecOfText = b.TypeName(b.Public("__AS3__.vec", "Vector"), {b.Public("flash.text", "TextField")});

    // Code: a QName construction, an own-package lookup, a lookup through a
    // namespace set (a class of one of its packages), a private name, and a nested function.
    uint32_t nested = b.MethodWithBody({}, 0, Code().Op(0x80).U30(b.Public("mx.core", "UIComponent")).Op(0x47).bytes);
    Code code;
    code.Op(0x5D).U30(b.Public("flash.utils", "Timer")).Op(0x4A).U30(b.Public("flash.utils", "Timer")).U30(0);
    code.Op(0x60).U30(b.Public("com.acme", "Helper"));
    code.Op(0x60).U30(b.Multiname("Unknown", b.NamespaceSet({b.Package("a.b"), b.Package("c.d")})));
    code.Op(0x60).U30(b.QName(b.Namespace(ns_kind::Private, "x"), "Hidden"));
    code.Op(0x40).U30(nested).Op(0x29).Op(0x47);
    uint32_t draw = b.MethodWithBody({point}, b.Public("flash.geom", "Point"), code.bytes);
    uint32_t load = b.MethodWithBody({b.Public("flash.net", "URLRequest")});
    in.traits = {AbcBuilder::Slot(b.Public("", "labels"), vecOfText),
                 AbcBuilder::MethodTrait(b.Public("", "draw"), draw)};
    b.abc.classes[c].traits = {AbcBuilder::MethodTrait(b.Public("", "load"), load)};
    b.ScriptForClass(c);

    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    EXPECT_EQ(abc.instances[0].imports,
              (std::vector<std::string>{"flash.display.Sprite", "flash.events.IEventDispatcher", "flash.text.TextField",
                                        "flash.geom.Point", "flash.utils.Timer", "a.b.*", "c.d.*",
                                        "mx.core.UIComponent", "flash.net.URLRequest"}));
}

// A name looked up through a namespace set is imported when a class of the
// block is public under that name in one of the set's packages.
TEST(AbcImports, NamesThroughNamespaceSetsFindTheClassesOfTheBlock) {
    AbcBuilder b;
    const uint32_t set = b.NamespaceSet({b.Package(""), b.Package("com.acme"), b.Package("org.other")});
    const uint32_t tool = b.Class(b.Public("org.other", "Tool"), 0);
    b.Class(b.Public("elsewhere", "Gauge"), 0);
    Code code;
    code.Op(0x60).U30(b.Multiname("Tool", set));  // a class of the block in a package of the set
    code.Op(0x60).U30(b.Multiname("Gauge", set)); // a class of the block, but in no package of the set
    code.Op(0x60).U30(b.Multiname("trace", set)); // no class of the block
    code.Op(0x29).Op(0x29).Op(0x29).Op(0x47);
    const uint32_t c = b.Class(b.Public("com.acme", "User"), 0);
    b.abc.instances[c].traits = {AbcBuilder::MethodTrait(b.Public("", "run"), b.MethodWithBody({}, 0, code.bytes))};
    b.ScriptForClass(c);
    b.ScriptForClass(tool);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    EXPECT_EQ(abc.instances[c].imports, std::vector<std::string>{"org.other.Tool"});
}

// A class name the block does not define, looked up through a set that
// names one package besides the top level, is a class of that package (the
// player's Sprite, Dictionary); through a set of several, of one of them
// (each imported whole); members and CONSTANTS are no class names. The
// player's package-level functions and constants are imported from their
// package when the set names it.
TEST(AbcImports, ClassNamesThroughASetOfOnePackageAreImportedFromIt) {
    AbcBuilder b;
    const uint32_t one = b.NamespaceSet({b.Package(""), b.Package("flash.utils"), b.Namespace(ns_kind::Private, "T")});
    const uint32_t two = b.NamespaceSet({b.Package(""), b.Package("flash.display"), b.Package("flash.text")});
    const uint32_t own = b.NamespaceSet({b.Package(""), b.Package("com.acme")});
    Code code;
    code.Op(0x5D).U30(b.Multiname("Dictionary", one)); // imported
    code.Op(0x5D).U30(b.Multiname("addChild", one));   // a member
    code.Op(0x5D).U30(b.Multiname("MAX_SIZE", one));   // a constant
    code.Op(0x5D).U30(b.Multiname("Sprite", two));     // of one of two packages
    code.Op(0x5D).U30(b.Multiname("Gadget", own));     // the class's own package
    const uint32_t utils = b.NamespaceSet({b.Package(""), b.Package("flash.display"), b.Package("flash.utils")});
    code.Op(0x5D).U30(b.Multiname("describeType", utils)); // the player's function
    code.Op(0x5D).U30(b.Multiname("navigateToURL", one));  // a set without its package
    const uint32_t avmplus = b.NamespaceSet({b.Package(""), b.Package("avmplus"), b.Package("flash.display")});
    code.Op(0x5D).U30(b.Multiname("describeType", avmplus)); // avmplus's own, with flags
    code.Op(0x5D).U30(b.Multiname("HIDE_OBJECT", avmplus));  // one of its flags
    code.Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x29).Op(0x47);
    const uint32_t c = b.Class(b.Public("com.acme", "User"), 0);
    b.abc.instances[c].traits = {AbcBuilder::MethodTrait(b.Public("", "run"), b.MethodWithBody({}, 0, code.bytes))};
    b.ScriptForClass(c);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    EXPECT_EQ(abc.instances[c].imports,
              (std::vector<std::string>{"flash.utils.Dictionary", "flash.display.*", "flash.text.*",
                                        "flash.utils.describeType", "avmplus.describeType", "avmplus.HIDE_OBJECT"}));
}

TEST(AbcImports, UndecodableCodeStillGivesTheNamesBeforeTheFault) {
    AbcBuilder b;
    uint32_t c = b.Class(b.Public("", "Top"), 0);
    Code code;
    code.Op(0x60).U30(b.Public("flash.media", "Sound")).Op(0x33);
    b.Body(b.abc.instances[c].init = b.Method(), code.bytes);
    b.ScriptForClass(c);
    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    EXPECT_EQ(abc.instances[0].imports, std::vector<std::string>{"flash.media.Sound"});
}

} // namespace
} // namespace tarnel::as3

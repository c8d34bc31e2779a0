/*
 * Tests the class printer by building ABC blocks in memory with AbcBuilder, parsing them back with
 * ParseAbc, and comparing the text that PrintScriptTrait makes for one chosen script trait. Method
 * bodies come from a BodyPrinter callback, usually StubBody, so each expected string depends only
 * on declarations: the package, imports, headers, fields, signatures and modifiers. Other cases
 * check the complete flag, the qualified name, MethodSignature, ScriptTraitNames, the size cap and
 * the statements printed after the package block. Each test makes its own builder, so the tests
 * share no state.
 */
#include "engine/as3/class_printer.h"

#include <gtest/gtest.h>

#include "as3/abc_builder.h"
#include "engine/as3/abc_reader.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Code;

// Names the method whose body it stands for, at the depth it was asked for.
BodyText StubBody(const AbcBlock&, uint32_t method, int depth) {
    // Always reports the body as complete, so any false `complete` in a test comes from the
    // printer's own checks or from another callback. For example, method 3 at depth 2 gives
    // "\t\t// body 3\n", which is why the expected strings splice in std::to_string of the method
    // index.
    return {std::string(static_cast<size_t>(depth), '\t') + "// body " + std::to_string(method) + "\n", true};
}

// Sends the builder's bytes through the real reader, so every test also exercises parsing. A parse
// failure is recorded as a test failure with the reader's error text, but the block is still
// returned and printed.
AbcBlock ParseBuilt(const AbcBuilder& b) {
    AbcBlock abc;
    std::string error;
    EXPECT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    return abc;
}

// Prints script trait `trait` with StubBody. `complete` is written only when the caller passes a
// pointer.
std::string Print(const AbcBuilder& b, size_t trait = 0, bool* complete = nullptr) {
    AbcBlock abc = ParseBuilt(b);
    ClassText t = PrintScriptTrait(abc, trait, StubBody);
    if (complete) *complete = t.complete;
    return t.text;
}

TEST(ClassPrinter, ClassWithPackageImportsHeaderAndConstructor) {
    AbcBuilder b;
    // int sits in the public empty package, so it is printed bare and never imported.
    uint32_t intType = b.Public("", "int");
    // Widget lives in com.acme and Sprite in flash.display, so Sprite needs an import line.
    uint32_t c = b.Class(b.Public("com.acme", "Widget"), b.Public("flash.display", "Sprite"));
    // IThing shares the class's package, so only IEventDispatcher becomes an import. The
    // implements list keeps this order.
    b.abc.instances[c].interfaces = {b.Public("flash.events", "IEventDispatcher"), b.Public("com.acme", "IThing")};
    // Parameters are named by position, so this single parameter on the instance initialiser
    // prints as "param1:int" in the constructor.
    b.abc.methods[b.abc.instances[c].init].paramTypes = {intType};
    uint32_t md = b.Metadata("Event", {{"name", "change"}});
    b.Script({[&] {
        AbcTrait t = AbcBuilder::ClassTrait(b.abc.instances[c].name, c);
        // The metadata list is printed only when this attribute bit is set. Here it yields
        // [Event(name="change")] above the class header.
        t.kind |= trait_attr::Metadata;
        t.metadata = {md};
        return t;
    }()});
    // The index of the instance initialiser is read back so the expected constructor body can name
    // it.
    uint32_t ctor = b.abc.instances[c].init;
    // Expected layout: imports indented one tab and followed by a blank line, then metadata, the
    // header, and the constructor with its stub body at depth 3.
    EXPECT_EQ(Print(b),
              "package com.acme\n"
              "{\n"
              "\timport flash.display.Sprite;\n"
              "\timport flash.events.IEventDispatcher;\n"
              "\n"
              "\t[Event(name=\"change\")]\n"
              "\tpublic class Widget extends Sprite implements IEventDispatcher, IThing\n"
              "\t{\n"
              "\t\tpublic function Widget( param1:int )\n"
              "\t\t{\n"
              "\t\t\t// body " +
                  std::to_string(ctor) +
                  "\n"
                  "\t\t}\n"
                  "\t}\n"
                  "}\n");
}

TEST(ClassPrinter, ClassWords) {
    // Each case pairs instance flags with the header line the printer must produce. Without Sealed
    // the class gets "dynamic", and Final adds "final" in front of it.
    const struct {
        uint8_t flags;
        const char* header;
    } cases[] = {
        {instance_flag::Sealed, "\tpublic class Gadget\n"},
        {0, "\tdynamic public class Gadget\n"},
        {instance_flag::Final, "\tfinal dynamic public class Gadget\n"},
        {instance_flag::Sealed | instance_flag::Final, "\tfinal public class Gadget\n"},
    };
    for (const auto& c : cases) {
        AbcBuilder b;
        b.ScriptForClass(b.Class(b.Public("", "Gadget"), b.Public("", "Object"), c.flags));
        std::string text = Print(b);
        EXPECT_NE(text.find(c.header), std::string::npos) << text;
        // rfind at position 0 tests that the text starts with this prefix: the empty package name
        // prints nothing after "package".
        EXPECT_EQ(text.rfind("package\n{\n", 0), 0u) << text;
    }
}

TEST(ClassPrinter, FieldsWithTypesAndValues) {
    AbcBuilder b;
    uint32_t c = b.Class(b.Public("", "Box"), 0);
    uint32_t vec = b.TypeName(b.Public("__AS3__.vec", "Vector"), {b.Public("", "String")});
    uint32_t ns = b.Namespace(ns_kind::Namespace, "http://acme/tools");
    // Chooses the name's namespace from `access`. Private gives a private namespace, Protected
    // gives a protected one named after the class, and anything else gives public.
    auto slot = [&](const char* name, uint32_t type, AbcValue v, bool has, bool isConst, uint8_t access) {
        uint32_t n = access == ns_kind::Private     ? b.QName(b.Namespace(ns_kind::Private, ""), name)
                     : access == ns_kind::Protected ? b.QName(b.Namespace(ns_kind::Protected, "Box"), name)
                                                    : b.Public("", name);
        return AbcBuilder::Slot(n, type, v, has, isConst);
    };
    // The instance slots cover an int, a double, a string that needs escaping, a vector type with
    // no value, and an untyped null default.
    b.abc.instances[c].traits = {
        slot("count", b.Public("", "int"), {value_kind::Int, b.Int(5)}, true, false, ns_kind::Package),
        slot("ratio", b.Public("", "Number"), {value_kind::Double, b.Double(0.25)}, true, false, ns_kind::Private),
        slot("label", b.Public("", "String"), {value_kind::Utf8, b.String("a\"b")}, true, true, ns_kind::Protected),
        slot("items", vec, {}, false, false, ns_kind::Package),
        slot("any", 0, {value_kind::Null, value_kind::Null}, true, false, ns_kind::Package),
    };
    // Class traits print with "static". A const holding a Namespace value instead prints as a
    // namespace declaration carrying its URI.
    b.abc.classes[c].traits = {
        slot("LIMIT", b.Public("", "uint"), {value_kind::UInt, b.UInt(7)}, true, true, ns_kind::Package),
        slot("tools", b.Public("", "Namespace"), {value_kind::Namespace, ns}, true, true, ns_kind::Package),
    };
    // ScriptForClass adds the script whose trait 0 is this class, which is the trait Print uses by
    // default.
    b.ScriptForClass(c);
    std::string text = Print(b);
    for (const char* line :
         {"\t\tpublic var count:int=5;\n", "\t\tprivate var ratio:Number=0.25;\n",
          "\t\tprotected const label:String=\"a\\\"b\";\n", "\t\tpublic var items:Vector.<String>;\n",
          "\t\tpublic var any:*=null;\n", "\t\tstatic public const LIMIT:uint=7;\n",
          "\t\tpublic namespace tools = \"http://acme/tools\";\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Instance members come before static ones.
    EXPECT_LT(text.find("count"), text.find("LIMIT"));
}

TEST(ClassPrinter, MethodsAccessorsAndModifiers) {
    AbcBuilder b;
    uint32_t intType = b.Public("", "int"), strType = b.Public("", "String"), voidType = b.Public("", "void");
    uint32_t c = b.Class(b.Public("a", "Shape"), b.Public("a", "Base"));
    uint32_t getter = b.MethodWithBody({}, intType);
    uint32_t setter = b.MethodWithBody({intType}, voidType);
    uint32_t draw = b.MethodWithBody({intType, strType, intType}, voidType);
    // The two option values fill the last two of the three parameters, giving param2="x" and
    // param3=-1. They are printed only because HasOptional is set on the next line.
    b.abc.methods[draw].options = {{value_kind::Utf8, b.String("x")}, {value_kind::Int, b.Int(-1)}};
    b.abc.methods[draw].flags |= method_flag::HasOptional;
    uint32_t log = b.MethodWithBody({strType}, 0);
    // NeedRest appends "...rest" after the declared parameters. Return type 0 prints no return
    // annotation at all.
    b.abc.methods[log].flags |= method_flag::NeedRest;
    uint32_t none = b.MethodWithBody();
    b.abc.methods[none].flags |= method_flag::NeedRest;
    // This method has no body, and the Native flag makes it print as "native" ending in ";"
    // instead of braces.
    uint32_t native = b.Method();
    b.abc.methods[native].flags |= method_flag::Native;
    uint32_t make = b.MethodWithBody({}, b.Public("a", "Shape"));
    using A = AbcBuilder;
    b.abc.instances[c].traits = {
        A::MethodTrait(b.Public("", "size"), getter, trait_type::Getter),
        A::MethodTrait(b.Public("", "size"), setter, trait_type::Setter),
        A::MethodTrait(b.Public("", "draw"), draw, trait_type::Method, trait_attr::Override),
        A::MethodTrait(b.QName(b.Namespace(ns_kind::Protected, "a:Shape"), "log"), log, trait_type::Method,
                       trait_attr::Final),
        A::MethodTrait(b.QName(b.Namespace(ns_kind::PackageInternal, "a"), "all"), none),
        A::MethodTrait(b.Public("", "blit"), native),
    };
    // asc marks static methods final too; source cannot say so.
    b.abc.classes[c].traits = {A::MethodTrait(b.Public("", "make"), make, trait_type::Method, trait_attr::Final)};
    b.ScriptForClass(c);
    // The parsed block is kept so MethodSignature can be called on it directly.
    AbcBlock abc = ParseBuilt(b);
    std::string text = PrintScriptTrait(abc, 0, StubBody).text;
    // An empty parameter list prints as "(  )" with two spaces, as the getter line shows.
    for (std::string line : {
             "\t\tpublic function get size(  ):int\n\t\t{\n\t\t\t// body " + std::to_string(getter) + "\n\t\t}\n",
             std::string("\t\tpublic function set size( param1:int ):void\n"),
             std::string("\t\toverride public function draw( param1:int, param2:String=\"x\", param3:int=-1 ):void\n"),
             std::string("\t\tfinal protected function log( param1:String, ...rest )\n"),
             std::string("\t\tinternal function all( ...rest )\n"),
             std::string("\t\tpublic native function blit(  );\n"),
             std::string("\t\tstatic public function make(  ):Shape\n"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Same package: no import of the super class.
    EXPECT_EQ(text.find("import"), std::string::npos) << text;
    // Base is in the same package a as Shape, so the extends clause names it bare.
    EXPECT_NE(text.find("public class Shape extends Base\n"), std::string::npos) << text;
    EXPECT_EQ(MethodSignature(abc, draw), "( param1:int, param2:String=\"x\", param3:int=-1 ):void");
    // An index past the method table yields a bare "(  )" rather than failing.
    EXPECT_EQ(MethodSignature(abc, 9999), "(  )");
}

TEST(ClassPrinter, InterfaceMembersHaveNoBodiesOrAccess) {
    AbcBuilder b;
    // Members in this namespace print with no access word, as interface members do.
    uint32_t ins = b.Namespace(ns_kind::Namespace, "com.acme:IThing");
    // A super name of 0 means no superclass, and the Interface flag turns the header into
    // "interface".
    uint32_t c = b.Class(b.Public("com.acme", "IThing"), 0, instance_flag::Interface);
    // For an interface, its parent interfaces print after "extends", not "implements".
    b.abc.instances[c].interfaces = {b.Public("flash.events", "IEventDispatcher")};
    // This method has no body, so the member ends in ";".
    b.abc.instances[c].traits = {AbcBuilder::MethodTrait(b.QName(ins, "run"), b.Method({}, b.Public("", "void")))};
    b.ScriptForClass(c);
    std::string text = Print(b);
    EXPECT_NE(text.find("\tpublic interface IThing extends IEventDispatcher\n\t{\n\t\tfunction run(  ):void;\n\t}\n"),
              std::string::npos)
        << text;
    // The interface's initialiser is not a constructor to print.
    EXPECT_EQ(text.find("function IThing"), std::string::npos) << text;
}

TEST(ClassPrinter, UserNamespacesNameTheirDeclaration) {
    AbcBuilder b;
    uint32_t uri = b.Namespace(ns_kind::Namespace, "http://acme/tools");
    // This URI is printed as flash_proxy and brings an import from flash.utils.
    uint32_t proxy = b.Namespace(ns_kind::Namespace, "http://www.adobe.com/2006/actionscript/flash/proxy");
    // No namespace constant declares this URI, so the member keeps public access with the URI
    // shown in a comment.
    uint32_t unknown = b.Namespace(ns_kind::Namespace, "http://elsewhere/x");
    uint32_t c = b.Class(b.Public("app", "Tool"), 0);
    b.abc.instances[c].traits = {
        AbcBuilder::MethodTrait(b.QName(uri, "tune"), b.MethodWithBody()),
        AbcBuilder::MethodTrait(b.QName(proxy, "getProperty"), b.MethodWithBody({0}), trait_type::Method,
                                trait_attr::Override),
        AbcBuilder::Slot(b.QName(unknown, "odd"), 0),
    };
    b.ScriptForClass(c);
    // The namespace constant lives in another package.
    b.Script({AbcBuilder::Slot(b.Public("lib", "tools"), b.Public("", "Namespace"), {value_kind::Namespace, uri}, true,
                               true)});
    // The class at trait 0 finds the name "tools" through the second script's constant and imports
    // lib.tools.
    std::string text = Print(b);
    EXPECT_NE(text.find("\timport flash.utils.flash_proxy;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\timport lib.tools;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\ttools function tune(  )\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\toverride flash_proxy function getProperty( param1:* )\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t/*namespace \"http://elsewhere/x\"*/ public var odd:*;\n"), std::string::npos) << text;
    // Script trait 1 is the namespace constant, printed alone in its own package.
    EXPECT_EQ(Print(b, 1), "package lib\n{\n\tpublic namespace tools = \"http://acme/tools\";\n}\n");
}

TEST(ClassPrinter, StaticInitialiserCodeIsPrintedOnlyWhenItDoesSomething) {
    AbcBuilder b;
    uint32_t c = b.Class(b.Public("", "Config"), 0);
    b.ScriptForClass(c);
    // classes[c].init is the static initialiser. Its body is replaced by code the printer must
    // treat as set-up only, so no static block and no stub for this method may appear.
    uint32_t trivial = b.abc.classes[c].init;
    for (AbcMethodBody& body : b.abc.bodies)
        if (body.method == trivial) body.code = Code().Op(0xD0).Op(0x30).Op(0xF0).U30(4).Op(0x47).bytes;
    std::string text = Print(b);
    EXPECT_EQ(text.find("// body " + std::to_string(trivial)), std::string::npos) << text;

    AbcBuilder b2;
    uint32_t c2 = b2.Class(b2.Public("", "Config"), 0);
    b2.ScriptForClass(c2);
    uint32_t cinit = b2.abc.classes[c2].init;
    for (AbcMethodBody& body : b2.abc.bodies)
        if (body.method == cinit) body.code = Code().Op(0xD0).Op(0x30).Op(0x24).U8(3).Op(0x29).Op(0x47).bytes;
    text = Print(b2);
    // The static block prints as bare braces at depth 2, placed before the constructor.
    EXPECT_NE(text.find("\t\t{\n\t\t\t// body " + std::to_string(cinit) + "\n\t\t}\n\t\tpublic function Config(  )"),
              std::string::npos)
        << text;
}

TEST(ClassPrinter, ScriptLevelFunctionAndVariable) {
    AbcBuilder b;
    // The Point parameter type comes from flash.geom, so it needs an import.
    uint32_t f = b.MethodWithBody({b.Public("flash.geom", "Point")}, b.Public("", "Number"));
    // A Function-kind script trait prints as a package-level function at depth 1, with its body at
    // depth 2.
    b.Script(
        {AbcBuilder::MethodTrait(b.Public("util", "distance"), f, trait_type::Function),
         AbcBuilder::Slot(b.QName(b.Namespace(ns_kind::PackageInternal, "util"), "cache"), b.Public("", "Object"))});
    EXPECT_EQ(Print(b, 0),
              "package util\n{\n\timport flash.geom.Point;\n\n\tpublic function distance( param1:Point "
              "):Number\n\t{\n\t\t// body " +
                  std::to_string(f) + "\n\t}\n}\n");
    // Trait 1 is printed on its own, keeping only its own package and no imports.
    EXPECT_EQ(Print(b, 1), "package util\n{\n\tinternal var cache:Object;\n}\n");
}

TEST(ClassPrinter, FilePrivateClassIsInternal) {
    AbcBuilder b;
    // A private namespace makes the class file-private, and it prints as an internal class in the
    // empty package.
    b.ScriptForClass(b.Class(b.QName(b.Namespace(ns_kind::Private, "Widget.as$12"), "Helper"), 0));
    std::string text = Print(b);
    EXPECT_EQ(text.rfind("package\n{\n\tinternal class Helper\n", 0), 0u) << text;
}

// The compiler takes only one visible definition per file: a helper class of
// the file stands after the package block, with the imports it needs there.
TEST(ClassPrinter, FilePrivateClassBesideAPublicOneFollowsThePackage) {
    AbcBuilder b;
    // Both the helper class name and its member step use this private namespace.
    const uint32_t priv = b.Namespace(ns_kind::Private, "Widget.as$12");
    const uint32_t widget = b.Class(b.Public("", "Widget"), 0);
    const uint32_t helper = b.Class(b.QName(priv, "Helper"), b.Public("flash.display", "Sprite"));
    b.abc.instances[helper].traits = {
        AbcBuilder::MethodTrait(b.Public("", "draw"), b.MethodWithBody({}, b.Public("", "void")), trait_type::Method,
                                trait_attr::Final),
        AbcBuilder::MethodTrait(b.QName(priv, "step"), b.MethodWithBody()),
        AbcBuilder::MethodTrait(
            b.QName(b.Namespace(ns_kind::Namespace, "http://www.adobe.com/2006/actionscript/flash/proxy"),
                    "getProperty"),
            b.MethodWithBody({0}), trait_type::Method, trait_attr::Override)};
    b.Script({AbcBuilder::ClassTrait(b.Public("", "Widget"), widget),
              AbcBuilder::ClassTrait(b.QName(priv, "Helper"), helper)});
    AbcBlock abc = ParseBuilt(b);
    // Only the public class is listed; the file-private helper is not a separate entry.
    EXPECT_EQ(ScriptTraitNames(abc), std::vector<std::string>{"Widget"});
    const std::string text = PrintScriptTrait(abc, 0, StubBody).text;
    // Everything the helper needs must appear after the package block closes.
    const size_t after = text.find("\n}\n");
    ASSERT_NE(after, std::string::npos) << text;
    EXPECT_LT(text.find("\tpublic class Widget\n"), after) << text;
    // The helper's imports sit after the package at column 0, with no tab.
    EXPECT_GT(text.find("\nimport flash.display.Sprite;\n"), after) << text;
    EXPECT_GT(text.find("\nimport flash.utils.flash_proxy;\n"), after) << text;
    EXPECT_NE(text.find("\toverride flash_proxy function getProperty( param1:* )\n"), std::string::npos) << text;
    // The helper's header has no access word.
    EXPECT_GT(text.find("\nclass Helper extends Sprite\n{\n"), after) << text;
    EXPECT_NE(text.find("\tfinal public function draw(  ):void\n"), std::string::npos) << text;
    // Members of the file's own namespace are internal there, the default.
    EXPECT_NE(text.find("\n\tfunction step(  )\n"), std::string::npos) << text;
}

TEST(ClassPrinter, MadeUpPackageNamesAreNotPrinted) {
    AbcBuilder b;
    // A package name in angle brackets is not printed, so the output uses the empty package.
    b.Script({AbcBuilder::Slot(b.QName(b.Namespace(ns_kind::PackageInternal, "<#internal a.as>"), "x"), 0)});
    EXPECT_EQ(Print(b), "package\n{\n\tinternal var x:*;\n}\n");
}

TEST(ClassPrinter, IncompleteBodiesAndBadIndexesAreMarked) {
    AbcBuilder b;
    b.ScriptForClass(b.Class(b.Public("", "Half"), 0));
    AbcBlock abc = ParseBuilt(b);
    // This body is marked incomplete and has no trailing newline. The expected "// ?\n" shows the
    // printer adds the newline itself.
    BodyPrinter partial = [](const AbcBlock&, uint32_t, int depth) {
        return BodyText{std::string(static_cast<size_t>(depth), '\t') + "// ?", false};
    };
    ClassText t = PrintScriptTrait(abc, 0, partial);
    EXPECT_FALSE(t.complete);
    // In the empty package the qualified name is the bare class name.
    EXPECT_EQ(t.qualifiedName, "Half");
    EXPECT_NE(t.text.find("\t\t\t// ?\n\t\t}\n"), std::string::npos) << t.text;
    // The same block with StubBody is complete, so the false above came only from the body
    // printer.
    EXPECT_TRUE(PrintScriptTrait(abc, 0, StubBody).complete);

    // Trait index 5 is out of range, which gives empty text and complete=false.
    ClassText none = PrintScriptTrait(abc, 5, StubBody);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(none.text.empty());

    // A hand-made block whose class trait names no class.
    abc.scripts[0].traits[0].index = 7;
    // The stale class index gives a marker line in the text and complete=false, not a crash.
    ClassText bad = PrintScriptTrait(abc, 0, StubBody);
    EXPECT_FALSE(bad.complete);
    EXPECT_NE(bad.text.find("// (not printed: class 7 does not exist)"), std::string::npos) << bad.text;
}

TEST(ClassPrinter, HugeBodiesAreCutAtTheCap) {
    AbcBuilder b;
    b.ScriptForClass(b.Class(b.Public("", "Big"), 0));
    AbcBlock abc = ParseBuilt(b);
    // Builds a body of 1001-character lines that is already larger than the cap by itself.
    BodyPrinter huge = [](const AbcBlock&, uint32_t, int) {
        std::string line(1000, 'x');
        line += "\n";
        std::string text;
        while (text.size() <= kClassTextCap) text += line;
        return BodyText{text, true};
    };
    ClassText t = PrintScriptTrait(abc, 0, huge);
    EXPECT_FALSE(t.complete);
    // The cut text, including its marker, stays within the cap.
    EXPECT_LE(t.text.size(), kClassTextCap);
    EXPECT_NE(t.text.find("// (not printed: the text is longer than"), std::string::npos);
}

} // namespace
} // namespace tarnel::as3

namespace tarnel::as3 {
namespace {

// Code after the package block runs when the script starts: the file of the
// script's first trait shows it, without the compiler's class set-up.
TEST(ClassPrinter, ScriptStatementsFollowThePackageOfTheFirstTrait) {
    AbcBuilder b;
    const uint32_t c = b.Class(b.Public("", "Gadget"), b.Public("", "Object"));
    // The same class appears twice, so trait 0 and trait 1 are both classes within one script.
    const uint32_t s = b.Script(
        {AbcBuilder::ClassTrait(b.abc.instances[c].name, c), AbcBuilder::ClassTrait(b.abc.instances[c].name, c)});
    const uint32_t init = b.abc.scripts[s].init;
    // bodies.back() is taken to be the body of the script initialiser that was just added.
    b.abc.bodies.back().code = {0x20, 0x29, 0x47}; // pushnull, pop, returnvoid: more than set-up
    AbcBlock abc = ParseBuilt(b);
    // The script initialiser gets fixed statement text; every other method gets a stub.
    const BodyPrinter bodies = [&](const AbcBlock& a, uint32_t method, int depth) {
        if (method == init)
            return BodyText{"Gadget = Gadget;\ntrace(1);\nvar _local_1:* = f(2);\nreturn _local_1;\n", true};
        return StubBody(a, method, depth);
    };
    const std::string first = PrintScriptTrait(abc, 0, bodies).text;
    // The completion value the script hands back is a plain statement in source.
    EXPECT_EQ(first.substr(first.size() - 19), "}\n\ntrace(1);\nf(2);\n") << first;
    EXPECT_EQ(first.find("Gadget = Gadget"), std::string::npos);
    // Trait 1 is not the script's first trait, so its text gets no statements.
    EXPECT_EQ(PrintScriptTrait(abc, 1, bodies).text.find("trace(1)"), std::string::npos);

    AbcBuilder plain;
    plain.ScriptForClass(plain.Class(plain.Public("", "Gadget"), plain.Public("", "Object")));
    const std::string text = Print(plain);
    // The initialiser made by ScriptForClass does only set-up, so the text ends with the class and
    // package closing braces.
    EXPECT_EQ(text.substr(text.size() - 5), "\t}\n}\n") << text;
}

} // namespace
} // namespace tarnel::as3

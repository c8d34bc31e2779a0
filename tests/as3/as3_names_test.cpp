// Names as source writes them: members of user namespaces keep their
// namespace, E4X reads print in E4X syntax, slots print the names of their
// traits, registers the names the block keeps, and field initialisers the
// compiler moved into initialisers print in their declarations.
#include <gtest/gtest.h>

#include <functional>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

// URI of the user namespace that the script's ruffle slot holds; expected lines name it through
// that slot, never by this string.
constexpr const char* kRuffleUri = "https://ruffle.rs/AS3/test_ns";

// One class "Main" in a script that also declares the namespace ruffle and a
// variable topVar (slot 3); the class trait is slot 1 of the script.
struct Fixture {
    AbcBuilder b;
    uint32_t cls = 0;
    uint32_t ruffleNs = 0;
    Fixture() {
        // cls indexes both b.abc.instances and b.abc.classes; every Fixture call and test edits
        // the traits of that one class.
        cls = b.Class(b.Public("", "Main"), b.Public("", "Object"));
        ruffleNs = b.Namespace(ns_kind::Namespace, kRuffleUri);
        // The slot ids here are set by hand because the tests read slots by number: global slot 1
        // must be Main, 2 ruffle, 3 topVar.
        AbcTrait classTrait = AbcBuilder::ClassTrait(b.abc.instances[cls].name, cls);
        classTrait.slotId = 1;
        AbcTrait ruffle = AbcBuilder::Slot(b.Public("", "ruffle"), b.Public("", "Namespace"),
                                           {value_kind::Namespace, ruffleNs}, true, true);
        ruffle.slotId = 2;
        AbcTrait topVar = AbcBuilder::Slot(b.Public("", "topVar"), b.Public("", "int"));
        topVar.slotId = 3;
        b.Script({classTrait, ruffle, topVar});
        // VERSION is a static of Main with class slot 2; "static slot of the class object" reads
        // it with getslot 2 on this in a static method.
        AbcTrait version = AbcBuilder::Slot(b.Public("", "VERSION"), b.Public("", "String"), {}, false, true);
        version.slotId = 2;
        b.abc.classes[cls].traits.push_back(version);
    }
    // Adds an instance (or static) method "run" of the class with the code; returns its index.
    uint32_t Method(const Asm& code, std::vector<uint32_t> params = {}, bool isStatic = false) {
        // AddMethod gives the body 400 locals, so any register a test writes is in range.
        const uint32_t m = test::AddMethod(b, std::move(params), code);
        // Each call adds another trait named run; the tests call it once per fresh Fixture, so
        // there is one run per class.
        auto& traits = isStatic ? b.abc.classes[cls].traits : b.abc.instances[cls].traits;
        traits.push_back(AbcBuilder::MethodTrait(b.Public("", "run"), m));
        return m;
    }
    std::string Text() {
        std::string error;
        std::vector<ClassText> classes = DecompileAbcBlock(b.Bytes(), error);
        return classes.empty() ? "no class: " + error : classes[0].text;
    }
};

// One case of a check that a single printed line appears somewhere in the class's text, not a
// comparison of the whole output.
struct BodyCase {
    const char* what;
    std::function<void(Fixture&, Asm&)> code;
    const char* expected; // a line of the class's text, tabs left out
};

// Returns whether any line of text, after leading tabs are stripped, equals line exactly. Trailing
// spaces are kept, so "\t\treturn ruffle;" matches "return ruffle;" but "return ruffle; " does
// not. Empty text gives false.
bool HasLine(const std::string& text, const std::string& line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line with no newline ends at the text's end; start then passes size and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        // On a line of only tabs find_first_not_of gives npos and erase clears it all, leaving an
        // empty line.
        l.erase(0, l.find_first_not_of('\t'));
        if (l == line) return true;
        start = end + 1;
    }
    return false;
}

// Each case builds the body of run with one untyped parameter, so getlocal1 (0xD1) is param1 and
// getlocal0 (0xD0) is this.
TEST(As3Names, NamespacesAndE4XReadsKeepTheirSyntax) {
    const BodyCase cases[] = {
        {"call in a namespace of the block",
         [](Fixture& f, Asm& a) {
             // The multiname's namespace is the one stored in a script slot, so the call prints
             // with that slot's name before ::.
             a.Op(0xD0).Op(op::CallPropVoid, f.b.QName(f.ruffleNs, "method"), 0).Op(op::ReturnVoid);
         },
         "this.ruffle::method();"},
        {"read in a namespace of the player",
         [](Fixture& f, Asm& a) {
             const uint32_t proxy =
                 f.b.Namespace(ns_kind::Namespace, "http://www.adobe.com/2006/actionscript/flash/proxy");
             a.Op(0xD0).Op(op::GetProperty, f.b.QName(proxy, "proxy_fn")).Op(op::ReturnValue);
         },
         "return this.flash_proxy::proxy_fn;"},
        {"bare call in a namespace",
         [](Fixture& f, Asm& a) {
             // findpropstrict and callpropvoid use the same name, so the call prints with no
             // receiver.
             const uint32_t name = f.b.QName(f.ruffleNs, "method");
             a.Op(op::FindPropStrict, name).Op(op::CallPropVoid, name, 0).Op(op::ReturnVoid);
         },
         "ruffle::method();"},
        {"namespace from the stack",
         [](Fixture& f, Asm& a) {
             AbcMultiname rt;
             // RTQName takes its namespace from the stack at run time, here the pushnamespace just
             // before the read.
             rt.kind = mn_kind::RTQName;
             rt.name = f.b.String("m");
             a.Op(0xD1).Op(op::PushNamespace, f.ruffleNs).Op(op::GetProperty, f.b.Add(rt)).Op(op::ReturnValue);
         },
         "return param1.ruffle::m;"},
        {"store into every child",
         [](Fixture& f, Asm& a) {
             const uint32_t any = f.b.Multiname("", f.b.NamespaceSet({f.b.Package("")}));
             // Name index 0 stands for any name in ABC, which the case expects to print as .*.
             f.b.abc.multinames[any].name = 0;
             a.Op(0xD1).Op(op::PushString, f.b.String("v")).Op(op::SetProperty, any).Op(op::ReturnVoid);
         },
         "param1.* = \"v\";"},
        {"descendants",
         [](Fixture& f, Asm& a) {
             // getdescendants prints as .. before the name.
             a.Op(0xD1)
                 .Op(op::GetDescendants, f.b.Multiname("y", f.b.NamespaceSet({f.b.Package("")})))
                 .Op(op::ReturnValue);
         },
         "return param1..y;"},
        {"attribute",
         [](Fixture& f, Asm& a) {
             AbcMultiname attr;
             // MultinameA marks an attribute name, printed with @.
             attr.kind = mn_kind::MultinameA;
             attr.name = f.b.String("a");
             attr.nsSet = f.b.NamespaceSet({f.b.Package("")});
             a.Op(0xD1).Op(op::GetProperty, f.b.Add(attr)).Op(op::ReturnValue);
         },
         "return param1.@a;"},
        {"attributes of every descendant",
         [](Fixture& f, Asm& a) {
             AbcMultiname attr;
             attr.kind = mn_kind::MultinameA;
             attr.name = f.b.String("student");
             attr.nsSet = f.b.NamespaceSet({f.b.Package("")});
             a.Op(0xD1).Op(op::GetDescendants, f.b.Add(attr)).Op(op::ReturnValue);
         },
         "return param1..@student;"},
        {"every attribute of every descendant",
         [](Fixture& f, Asm& a) {
             // With no name set the attribute read is expected to print as @*.
             AbcMultiname attr;
             attr.kind = mn_kind::MultinameA;
             attr.nsSet = f.b.NamespaceSet({f.b.Package("")});
             a.Op(0xD1).Op(op::GetDescendants, f.b.Add(attr)).Op(op::ReturnValue);
         },
         "return param1..@*;"},
        {"attribute named at run time",
         [](Fixture& f, Asm& a) {
             AbcMultiname attr;
             // MultinameLA takes the attribute name from the stack, here the pushed string,
             // printed in brackets.
             attr.kind = mn_kind::MultinameLA;
             attr.nsSet = f.b.NamespaceSet({f.b.Package("")});
             a.Op(0xD1).Op(op::PushString, f.b.String("id")).Op(op::GetDescendants, f.b.Add(attr)).Op(op::ReturnValue);
         },
         "return param1..@[\"id\"];"},
        {"namespace opened with use namespace",
         [](Fixture& f, Asm& a) {
             const uint32_t open = f.b.Multiname("hello", f.b.NamespaceSet({f.b.Package(""), f.ruffleNs}));
             a.Op(0xD1).Op(op::GetProperty, open).Op(op::ReturnValue);
         },
         "use namespace ruffle;"},
        {"name from the stack in a namespace",
         [](Fixture& f, Asm& a) {
             AbcMultiname late;
             late.kind = mn_kind::MultinameL;
             late.nsSet = f.b.NamespaceSet({f.ruffleNs});
             const uint32_t name = f.b.Add(late);
             // setproperty pops object, name and value: both param1 copies are object and run-time
             // name. Only the later delete line is checked.
             a.Op(0xD1).Op(0xD1).Op(op::PushString, f.b.String("v")).Op(op::SetProperty, name);
             a.Op(0xD1).Op(0xD1).Op(op::DeleteProperty, name).Op(op::ReturnValue);
         },
         "return delete param1.ruffle::[param1];"},
        {"namespace value", [](Fixture& f, Asm& a) { a.Op(op::PushNamespace, f.ruffleNs).Op(op::ReturnValue); },
         "return ruffle;"},
    };
    for (const BodyCase& c : cases) {
        // A new Fixture per case, so names and namespaces one case adds never reach another.
        Fixture f;
        Asm code;
        c.code(f, code);
        f.Method(code, {0});
        const std::string text = f.Text();
        EXPECT_TRUE(HasLine(text, c.expected)) << c.what << ": no line " << c.expected << " in\n" << text;
    }
}

TEST(As3Names, SlotsPrintTheNamesOfTheirTraits) {
    const struct {
        const char* what;
        std::function<void(Fixture&, Asm&)> code;
        bool isStatic;
        const char* expected;
    } cases[] = {
        {"class constant through the global object",
         [](Fixture& f, Asm& a) {
             // Global slot 1 is the class trait, so this reads through Main.
             a.Op(op::GetGlobalScope)
                 .Op(op::GetSlot, 1)
                 .Op(op::GetProperty, f.b.Public("", "VERSION"))
                 .Op(op::ReturnValue);
         },
         false, "return Main.VERSION;"},
        {"static slot of the class object", [](Fixture&, Asm& a) { a.Op(0xD0).Op(op::GetSlot, 2).Op(op::ReturnValue); },
         true, "return Main.VERSION;"},
        {"global slot read", [](Fixture&, Asm& a) { a.Op(op::GetGlobalSlot, 3).Op(op::ReturnValue); }, false,
         "return topVar;"},
        {"global slot store",
         [](Fixture&, Asm& a) { a.Op(op::PushByte).U8(4).Op(op::SetGlobalSlot, 3).Op(op::ReturnVoid); }, false,
         "topVar = 4;"},
        {"slot of the outermost scope",
         [](Fixture&, Asm& a) { a.Op(op::GetOuterScope, 0).Op(op::GetSlot, 3).Op(op::ReturnValue); }, false,
         "return topVar;"},
        {"global slot read in a function nested in a nested function",
         [](Fixture& f, Asm& a) {
             Asm innermost;
             innermost.Op(op::GetGlobalScope).Op(op::GetSlot, 3).Op(op::ReturnValue);
             Asm inner;
             // The check finds the line in the class text, so bodies two levels down are printed
             // inside it.
             inner.Op(op::NewFunction, test::AddMethod(f.b, {}, innermost)).Op(op::ReturnValue);
             a.Op(op::NewFunction, test::AddMethod(f.b, {}, inner)).Op(op::ReturnValue);
         },
         false, "return topVar;"},
        {"class of the script read in a nested function",
         [](Fixture& f, Asm& a) {
             Asm inner;
             // Outer scope 0 in a nested function of a static method is the script's global
             // object, whose slot 1 is Main.
             inner.Op(op::GetOuterScope, 0).Op(op::GetSlot, 1).Op(op::ReturnValue);
             a.Op(op::NewFunction, test::AddMethod(f.b, {}, inner)).Op(op::ReturnValue);
         },
         true, "return Main;"},
        {"slot no trait has", [](Fixture&, Asm& a) { a.Op(op::GetGlobalScope).Op(op::GetSlot, 9).Op(op::ReturnValue); },
         false, "return slot9;"},
        {"instance slot the player numbers (no trait has an id)",
         [](Fixture& f, Asm& a) {
             // Neither slot gets an id, so the case expects ids given by position, x as 1 and y as
             // 2, which makes getslot 2 print this.y.
             for (const char* name : {"x", "y"})
                 f.b.abc.instances[f.cls].traits.push_back(AbcBuilder::Slot(f.b.Public("", name), 0));
             a.Op(0xD0).Op(op::GetSlot, 2).Op(op::ReturnValue);
         },
         false, "return this.y;"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Asm code;
        c.code(f, code);
        f.Method(code, {}, c.isStatic);
        const std::string text = f.Text();
        EXPECT_TRUE(HasLine(text, c.expected)) << c.what << ": no line " << c.expected << " in\n" << text;
    }
}

// A name read through a class of the block that the class has no static of
// (toString of its prototype chain) is quoted: with a dot the compiler would
// bind it to a static in the class's own namespace, which the player misses.
TEST(As3Names, NamesAClassLacksAreQuoted) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"toString", "return Main[\"toString\"]();"},
        {"VERSION", "return Main.VERSION();"},
        {"prototype", "return Main.prototype();"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Asm code;
        // A multiname over two packages, not a plain public name; toString, which Main lacks, must
        // print quoted, while VERSION, a static of Main, and prototype print with a dot.
        const uint32_t name = f.b.Multiname(c.name, f.b.NamespaceSet({f.b.Package(""), f.b.Package("flash.display")}));
        code.Op(op::GetLex, f.b.Public("", "Main")).Op(op::CallProperty, name, 0).Op(op::ReturnValue);
        f.Method(code);
        const std::string text = f.Text();
        EXPECT_TRUE(HasLine(text, c.expected)) << c.name << ": no line " << c.expected << " in\n" << text;
    }
}

// Registers named by debug instructions and by the parameter names of the
// method; names that are no identifiers or name two registers are not used.
TEST(As3Names, RegistersTakeTheNamesTheBlockKeeps) {
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, const char*>> debugNames; // register, name
        std::vector<const char*> paramNames;
        const char* signature;
        const char* store;
    } cases[] = {
        {"debug build", {{1, "count"}, {2, "total"}}, {}, "public function run( count:int )", "var total:int = count;"},
        {"parameter names", {}, {"count"}, "public function run( count:int )", "var _local_2:int = count;"},
        {"no identifier",
         {{1, "count"}, {2, "not a name"}},
         {},
         "public function run( count:int )",
         "var _local_2:int = count;"},
        {"one name for two registers",
         {{1, "n"}, {2, "n"}},
         {},
         "public function run( param1:int )",
         "var _local_2:int = param1;"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Asm code;
        // A debug instruction per name; the register byte is written as reg - 1, so {1, "count"}
        // names register 1, the first parameter.
        for (const auto& [reg, name] : c.debugNames)
            code.Op(0xEF).U8(1).U30(f.b.String(name)).U8(static_cast<uint8_t>(reg - 1)).U30(0);
        // Copies param1 into register 2 and returns it, giving one var line whose names the case
        // checks.
        code.Op(0xD1).Op(0xD6).Op(0xD2).Op(op::ReturnValue);
        const uint32_t m = f.Method(code, {f.b.Public("", "int")});
        if (!c.paramNames.empty()) {
            // Parameter names count only with this flag; the names list alone is not enough.
            f.b.abc.methods[m].flags |= method_flag::HasParamNames;
            for (const char* n : c.paramNames) f.b.abc.methods[m].paramNames.push_back(f.b.String(n));
        }
        const std::string text = f.Text();
        EXPECT_NE(text.find(c.signature), std::string::npos) << c.what << "\n" << text;
        EXPECT_TRUE(HasLine(text, c.store)) << c.what << ": no line " << c.store << " in\n" << text;
    }
}

// Values stored by the static initialiser and ahead of super() go into the
// declarations; the initialisers keep only their own code.
TEST(As3Names, FieldInitialisersPrintInTheirDeclarations) {
    Fixture f;
    const uint32_t arrayType = f.b.Public("", "Array");
    // LIST has no value in its trait; the expected declaration gets [1, 2] from the class
    // initialiser.
    AbcTrait list = AbcBuilder::Slot(f.b.Public("", "LIST"), arrayType, {}, false, true);
    f.b.abc.classes[f.cls].traits.push_back(list);
    AbcTrait items = AbcBuilder::Slot(f.b.Public("", "items"), arrayType);
    AbcTrait seen = AbcBuilder::Slot(f.b.Public("", "seen"), f.b.Public("", "int"));
    f.b.abc.instances[f.cls].traits.push_back(items);
    f.b.abc.instances[f.cls].traits.push_back(seen);
    const uint32_t trace = f.b.Public("", "trace");

    Asm cinit; // VERSION = "1.0"; trace("x"); LIST = [1, 2];
    const uint32_t version = f.b.Public("", "VERSION"), listName = f.b.Public("", "LIST");
    cinit.Op(0xD0).Op(op::PushScope);
    cinit.Op(op::FindProperty, version).Op(op::PushString, f.b.String("1.0")).Op(op::InitProperty, version);
    cinit.Op(op::FindPropStrict, trace).Op(op::PushString, f.b.String("x")).Op(op::CallPropVoid, trace, 1);
    cinit.Op(op::FindProperty, listName)
        .Op(op::PushByte)
        .U8(1)
        .Op(op::PushByte)
        .U8(2)
        .Op(op::NewArray, 2)
        .Op(op::InitProperty, listName);
    cinit.Op(op::ReturnVoid);
    // The class initialiser's body is found by its method index and its code replaced.
    for (AbcMethodBody& body : f.b.abc.bodies)
        if (body.method == f.b.abc.classes[f.cls].init) body.code = cinit.Bytes();

    Asm ctor; // items = [3]; seen = param1 (reads a register: stays); super();
    const uint32_t itemsName = f.b.Public("", "items"), seenName = f.b.Public("", "seen");
    ctor.Op(0xD0).Op(op::PushScope);
    // A store of a constant array ahead of super(), which the test expects to move into the items
    // declaration.
    ctor.Op(0xD0).Op(op::PushByte).U8(3).Op(op::NewArray, 1).Op(op::InitProperty, itemsName);
    // A store of a register value, which must stay in the constructor as this.seen = param1.
    ctor.Op(0xD0).Op(0xD1).Op(op::InitProperty, seenName);
    ctor.Op(0xD0).Op(op::ConstructSuper, 0).Op(op::ReturnVoid);
    const uint32_t init = f.b.abc.instances[f.cls].init;
    // The constructor takes an int, so register 1 is a typed parameter.
    f.b.abc.methods[init].paramTypes = {f.b.Public("", "int")};
    for (AbcMethodBody& body : f.b.abc.bodies)
        if (body.method == init) body.code = ctor.Bytes();

    const std::string text = f.Text();
    for (const char* line :
         {"static public const VERSION:String=\"1.0\";", "static public const LIST:Array=[1, 2];",
          "public var items:Array=[3];", "public var seen:int;", "trace(\"x\");", "this.seen = param1;", "super();"})
        EXPECT_TRUE(HasLine(text, line)) << "no line " << line << " in\n" << text;
    // Tab-prefixed searches find only statements inside bodies; declarations like VERSION:String=
    // never match "VERSION = ".
    for (const char* gone : {"VERSION = ", "LIST = ", "this.items ="})
        EXPECT_EQ(text.find(std::string("\t") + gone), std::string::npos) << gone << " stays in\n" << text;
}

// The compiler's var and function outside the package (file-private
// namespace) print after the package block of the class's file with their
// values, the script's other statements after them, no return at file level.
TEST(As3Names, ScriptLevelDefinitionsFollowThePackage) {
    AbcBuilder b;
    const uint32_t cls = b.Class(b.Public("com.acme", "Main"), 0);
    // A private namespace stands for the file-private one that the script's extra definitions live
    // in.
    const uint32_t filePrivate = b.Namespace(ns_kind::Private, "Main.as$0");
    const uint32_t count = b.QName(filePrivate, "count"), helper = b.QName(filePrivate, "helper");
    const uint32_t example = b.QName(filePrivate, "example");
    const uint32_t limit = b.QName(filePrivate, "limit"), callback = b.QName(filePrivate, "callback");
    const uint32_t trace = b.Public("", "trace");
    Asm helperCode;
    helperCode.Op(0xD1).Op(op::ReturnValue);
    const uint32_t helperFn = test::AddMethod(b, {b.Public("", "int")}, helperCode);
    b.abc.methods[helperFn].returnType = b.Public("", "int");
    b.ScriptForClass(cls);
    AbcScript& script = b.abc.scripts.back();
    script.traits.push_back(AbcBuilder::Slot(count, b.Public("", "int")));
    script.traits.push_back(AbcBuilder::Slot(helper, 0));
    script.traits.push_back(AbcBuilder::Slot(example, b.Public("", "Namespace"), {}, false, true));
    // A constant with its value in the declaration that the initialiser stores
    // again, and a function of the file the compiler made a constant.
    script.traits.push_back(
        AbcBuilder::Slot(limit, b.Public("", "int"), AbcValue{value_kind::Int, b.Int(3)}, true, true));
    // A Function constant set by newfunction, expected to print as a function named callback.
    script.traits.push_back(AbcBuilder::Slot(callback, b.Public("", "Function"), {}, false, true));
    Asm init;
    init.Op(0xD0).Op(op::PushScope);
    init.Op(op::FindProperty, count).Op(op::PushByte).U8(7).Op(op::InitProperty, count);
    init.Op(op::FindProperty, helper).Op(op::NewFunction, helperFn).Op(op::InitProperty, helper);
    init.Op(op::FindProperty, example)
        .Op(op::PushNamespace, b.Namespace(ns_kind::Namespace, "urn:example"))
        .Op(op::InitProperty, example);
    init.Op(op::FindProperty, limit).Op(op::PushByte).U8(3).Op(op::InitProperty, limit);
    init.Op(op::FindProperty, callback).Op(op::NewFunction, helperFn).Op(op::InitProperty, callback);
    init.Op(op::FindPropStrict, trace).Op(op::PushString, b.String("go")).Op(op::CallProperty, trace, 1);
    // The result of trace goes to register 1 and is returned; no return may show at file level.
    init.Op(0xD5).Op(0xD1).Op(op::ReturnValue);
    for (AbcMethodBody& body : b.abc.bodies)
        if (body.method == script.init) body.code = init.Bytes();

    AbcBlock abc;
    std::string error;
    ASSERT_TRUE(ParseAbc(b.Bytes(), abc, error)) << error;
    // Only the class counts as a script trait name; the file-private traits are left out.
    EXPECT_EQ(ScriptTraitNames(abc), std::vector<std::string>{"com.acme.Main"});
    std::vector<ClassText> classes = DecompileAbcBlock(b.Bytes(), error);
    ASSERT_EQ(classes.size(), 1u) << error;
    const std::string& text = classes[0].text;
    // The first unindented closing brace ends the package block; braces inside it are tab-indented
    // and do not match.
    const size_t packageEnd = text.find("\n}\n");
    ASSERT_NE(packageEnd, std::string::npos) << text;
    // Adding 3 skips the "\n}\n" itself, so beside is all the text after the package.
    const std::string beside = text.substr(packageEnd + 3);
    for (const char* line : {"var count:int=7;", "function helper( param1:int ):int", "return param1;",
                             "namespace example = \"urn:example\";", "const limit:int=3;",
                             "function callback( param1:int ):int", "trace(\"go\");"})
        EXPECT_TRUE(HasLine(beside, line)) << "no line " << line << " after the package in\n" << text;
    for (const char* gone :
         {"private", "return _local_1", "count = 7", "limit = 3", "callback:Function", "package\n{\n\tprivate"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone << " in\n" << text;
}

} // namespace
} // namespace tarnel::as3

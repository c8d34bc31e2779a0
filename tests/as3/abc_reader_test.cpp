/*
 * Checks the ABC reader and the name and value text helpers. Each test builds a block with
 * AbcBuilder, turns it into bytes, and reads it back with ParseAbc. The result is then checked
 * pool by pool, against WriteAbc's output, or through helpers such as QualifiedName, TypeText,
 * ValueText and MetadataText. RichBlock builds one shared block used by the round-trip and linking
 * tests. The error tests each break one thing in an otherwise valid block, then require ParseAbc
 * to fail with a matching message and leave its output untouched.
 */
#include "engine/as3/abc_reader.h"

#include <gtest/gtest.h>

#include "as3/abc_builder.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_writer.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Code;

// Records a non-fatal failure carrying the reader's message, and still returns whatever ParseAbc
// left in out, so the caller's later checks run and report too.
AbcBlock Parse(const std::vector<uint8_t>& bytes) {
    AbcBlock out;
    std::string error;
    EXPECT_TRUE(ParseAbc(bytes, out, error)) << error;
    return out;
}

// Every pool kind, every multiname kind, defaults, metadata, a class with
// traits of every type and a body with an exception.
AbcBuilder RichBlock() {
    AbcBuilder b;
    // Each numeric value lands at index 1 of its pool, because index 0 is the implicit entry (the
    // round-trip test expects {0, -5} and {0, 4000000000}).
    b.Int(-5);
    b.UInt(4000000000u);
    b.Double(2.5);
    uint32_t flashDisplay = b.Package("flash.display");
    uint32_t priv = b.Namespace(ns_kind::Private, "");
    uint32_t set = b.NamespaceSet({flashDisplay, priv});
    uint32_t sprite = b.QName(flashDisplay, "Sprite");
    // One AbcMultiname is added twice: first as an RTQName with a name, then changed to an
    // RTQNameLA with name 0. Each Add makes a separate pool entry.
    AbcMultiname rt;
    rt.kind = mn_kind::RTQName;
    rt.name = b.String("rt");
    b.Add(rt);
    rt.kind = mn_kind::RTQNameLA;
    rt.name = 0;
    b.Add(rt);
    b.Multiname("m", set);
    // A MultinameL carries only a namespace set and no name.
    AbcMultiname late;
    late.kind = mn_kind::MultinameL;
    late.nsSet = set;
    b.Add(late);
    uint32_t vector = b.Public("__AS3__.vec", "Vector");
    uint32_t intType = b.Public("", "int");
    // Builds the Vector.<int> type-name form: Vector applied to one parameter, int.
    b.TypeName(vector, {intType});
    // One keyed item and one item with an empty key, so both metadata item shapes go through the
    // reader.
    uint32_t md = b.Metadata("Event", {{"name", "change"}, {"", "bare"}});
    uint32_t widget = b.Public("com.acme", "Widget");
    // The returned index c addresses both b.abc.instances and b.abc.classes, which the lines below
    // fill separately.
    uint32_t c = b.Class(widget, sprite);
    b.abc.instances[c].interfaces = {b.Public("flash.events", "IEventDispatcher")};
    // Becomes the "size" getter. The linking test reaches it through traits[1] and expects it to
    // have a body.
    uint32_t get = b.MethodWithBody({}, intType);
    // Two int parameters with one Int default value.
    uint32_t withDefaults = b.Method({intType, intType}, 0, 0, {{value_kind::Int, 1}});
    AbcTrait count = AbcBuilder::Slot(b.Public("", "count"), intType, {value_kind::Int, 1}, true);
    // The Metadata attribute is OR-ed into the kind alongside the trait type, so readers must mask
    // to get the type back.
    count.kind |= trait_attr::Metadata;
    count.metadata = {md};
    // Trait order matters: tests read traits[0] as the slot with metadata and traits[1] as the
    // getter.
    b.abc.instances[c].traits = {count, AbcBuilder::MethodTrait(b.Public("", "size"), get, trait_type::Getter),
                                 AbcBuilder::MethodTrait(b.Public("", "draw"), withDefaults)};
    // A static trait on the class side. The round-trip test expects it to read back with Type()
    // Const.
    b.abc.classes[c].traits = {
        AbcBuilder::Slot(b.Public("", "NAME"), 0, {value_kind::Utf8, b.String("w")}, true, true)};
    // Adds a script whose trait names the class. The linking test expects the script to be named
    // "com.acme.Widget".
    b.ScriptForClass(c);
    return b;
}

// Parsing and then writing must give back the builder's bytes exactly. Any field the reader drops
// or reorders therefore fails the first check.
TEST(AbcReader, ReadsWhatTheWriterWrites) {
    AbcBuilder b = RichBlock();
    // One body with an exception range and an activation slot.
    Code code;
    // The exception entry below uses offsets into these few code bytes.
    code.Op(0xD0).Op(0x30).Op(0x24).U8(1).Op(0x48);
    uint32_t m = b.Method();
    uint32_t bi = b.Body(m, code.bytes);
    // Added after Body so it goes into this body's exception list. Exactly one must survive the
    // round trip.
    b.abc.bodies[bi].exceptions.push_back({0, 2, 2, 0, 0});
    b.abc.bodies[bi].traits.push_back(AbcBuilder::Slot(b.Public("", "tmp"), 0));
    std::vector<uint8_t> bytes = b.Bytes();

    AbcBlock a = Parse(bytes);
    // Byte-for-byte equality covers every section, including the parts not checked field by field
    // below.
    EXPECT_EQ(WriteAbc(a), bytes);
    EXPECT_EQ(a.ints, (std::vector<int32_t>{0, -5}));
    EXPECT_EQ(a.uints, (std::vector<uint32_t>{0, 4000000000u}));
    EXPECT_EQ(a.doubles[1], 2.5);
    ASSERT_EQ(a.multinames.size(), b.abc.multinames.size());
    // Kinds are compared index by index, and the index is streamed so a failure shows which entry
    // differs.
    for (size_t i = 0; i < a.multinames.size(); ++i) EXPECT_EQ(a.multinames[i].kind, b.abc.multinames[i].kind) << i;
    EXPECT_EQ(a.bodies[bi].exceptions.size(), 1u);
    // The reader links each method to its body: methods[m].body must equal the body index bi.
    EXPECT_EQ(a.methods[m].body, bi);
    ASSERT_EQ(a.instances.size(), 1u);
    EXPECT_EQ(a.instances[0].traits[0].metadata.size(), 1u);
    EXPECT_EQ(a.classes[0].traits[0].Type(), trait_type::Const);
}

// A builder with nothing added still writes every pool. The reader pads strings, namespaces and
// multinames with implicit entry 0, so each has size 1 and multiname 0 prints as the any type.
TEST(AbcReader, EmptyPoolsWithCountZero) {
    AbcBuilder b;
    AbcBlock a = Parse(b.Bytes());
    EXPECT_EQ(a.strings.size(), 1u);
    EXPECT_EQ(a.namespaces.size(), 1u);
    EXPECT_EQ(a.multinames.size(), 1u);
    EXPECT_EQ(a.String(0), "");
    EXPECT_EQ(TypeText(a, 0), "*");
}

// The reader fills owner, ownerIndex, traitKind and displayName on methods from the instances,
// classes and scripts that reference them.
TEST(AbcReader, LinksMethodsToTheirTraitsAndOwners) {
    AbcBlock a = Parse(RichBlock().Bytes());
    const AbcInstance& in = a.instances[0];
    const AbcMethod& getter = a.methods[in.traits[1].index];
    EXPECT_EQ(getter.owner, MethodOwner::Instance);
    EXPECT_EQ(getter.ownerIndex, 0u);
    // Attribute bits can sit on the kind (see trait_attr::Metadata in RichBlock), so only the low
    // four bits are compared with the trait type.
    EXPECT_EQ(getter.traitKind & 0x0F, trait_type::Getter);
    EXPECT_EQ(getter.displayName, "size");
    EXPECT_NE(getter.body, kNoIndex);
    // The instance initializer takes the class's bare name as its display name.
    EXPECT_EQ(a.methods[in.init].displayName, "Widget");
    EXPECT_EQ(a.methods[a.classes[0].init].owner, MethodOwner::Class);
    EXPECT_EQ(a.scripts[0].name, "com.acme.Widget");
    // A script's init method is named after the script with "$init" appended.
    EXPECT_EQ(a.methods[a.scripts[0].init].displayName, "com.acme.Widget$init");
}

// With three parameters and one default, the default belongs to parameter 2 (zero-based) and
// parameters 0 and 1 have none. Index 3 is past the end and must give nullptr, not read outside
// the list.
TEST(AbcReader, DefaultsBelongToTheLastParameters) {
    AbcBuilder b;
    uint32_t intType = b.Public("", "int");
    uint32_t m = b.Method({intType, intType, intType}, 0, 0, {{value_kind::Int, b.Int(7)}});
    AbcBlock a = Parse(b.Bytes());
    EXPECT_EQ(a.methods[m].DefaultOf(0), nullptr);
    EXPECT_EQ(a.methods[m].DefaultOf(1), nullptr);
    ASSERT_NE(a.methods[m].DefaultOf(2), nullptr);
    EXPECT_EQ(ValueText(a, *a.methods[m].DefaultOf(2)), "7");
    EXPECT_EQ(a.methods[m].DefaultOf(3), nullptr);
}

TEST(AbcReader, ConstWithMetadataIsAConst) {
    AbcBuilder b;
    uint32_t md = b.Metadata("Inspectable", {});
    AbcTrait t = AbcBuilder::Slot(b.Public("", "LIMIT"), b.Public("", "int"), {value_kind::Int, b.Int(3)}, true);
    // Overwrites the kind with a raw byte. Type() and TraitKindWord must still treat it as const,
    // and the metadata must read back.
    t.kind = 0x46;
    t.metadata = {md};
    b.Script({t});
    AbcBlock a = Parse(b.Bytes());
    const AbcTrait& read = a.scripts[0].traits[0];
    EXPECT_EQ(read.Type(), trait_type::Const);
    EXPECT_EQ(TraitKindWord(read.kind), "const");
    // md is the first metadata entry added, so the trait refers to index 0.
    EXPECT_EQ(read.metadata, std::vector<uint32_t>{0});
    EXPECT_EQ(ValueText(a, read.value), "3");
}

// Builds three scripts: the first holds a class trait and a function trait, the second is empty,
// and the third holds Gadget. ScriptTraitNames flattens traits in script order, and the empty
// script adds no name.
TEST(AbcReader, ScriptNamesAndTraitOrder) {
    AbcBuilder b;
    uint32_t w = b.Class(b.Public("com.acme", "Widget"), 0);
    uint32_t g = b.Class(b.Public("", "Gadget"), 0);
    b.Script({AbcBuilder::ClassTrait(b.abc.instances[w].name, w),
              AbcBuilder::MethodTrait(b.Public("com.acme", "helper"), b.MethodWithBody(), trait_type::Function)});
    b.Script({});
    b.ScriptForClass(g);
    AbcBlock a = Parse(b.Bytes());
    EXPECT_EQ(ScriptTraitNames(a), (std::vector<std::string>{"com.acme.Widget", "com.acme.helper", "Gadget"}));
    // A script with no traits still gets the default name "script", and its init method is named
    // from that.
    EXPECT_EQ(a.scripts[1].name, "script");
    EXPECT_EQ(a.methods[a.scripts[1].init].displayName, "script$init");
    std::vector<ScriptTraitRef> refs = ScriptTraits(a);
    ASSERT_EQ(refs.size(), 3u);
    // Gadget's reference keeps script index 2, because the empty script at index 1 still counts.
    EXPECT_EQ(refs[2].script, 2u);
    EXPECT_EQ(refs[2].trait, 0u);
}

// Each DoAbcRec is read on its own, so script numbering starts at zero in every record.
TEST(AbcReader, EachBlockNumbersItsScriptsFromZero) {
    AbcBuilder one, two;
    one.ScriptForClass(one.Class(one.Public("a", "First"), 0));
    two.ScriptForClass(two.Class(two.Public("b", "Second"), 0));
    two.ScriptForClass(two.Class(two.Public("b", "Third"), 0));
    DoAbcRec r1{1, "frame1", one.Bytes()}, r2{1, "frame2", two.Bytes()};
    EXPECT_EQ(ListAbcScripts(r1), std::vector<std::string>{"a.First"});
    EXPECT_EQ(ListAbcScripts(r2), (std::vector<std::string>{"b.Second", "b.Third"}));
    // Dropping the last byte makes the block unreadable. ListAbcScripts must then return nothing,
    // not a partial list.
    r2.abc.pop_back();
    EXPECT_TRUE(ListAbcScripts(r2).empty());
}

// Each row checks one multiname against four text helpers. For example, a set of two namespaces
// prints as "[a,b]", a set of one collapses to "a", Vector types nest their parameters, and
// multiname 0 prints as "*" with no namespace or access word.
TEST(AbcNames, NamespaceTypeAndAccessTexts) {
    AbcBuilder b;
    uint32_t a = b.Package("a"), bb = b.Package("b");
    uint32_t setName = b.Multiname("x", b.NamespaceSet({a, bb}));
    uint32_t single = b.Multiname("y", b.NamespaceSet({a}));
    uint32_t vec = b.Public("__AS3__.vec", "Vector");
    uint32_t str = b.Public("", "String");
    uint32_t vs = b.TypeName(vec, {str});
    uint32_t vvs = b.TypeName(vec, {vs});
    uint32_t vany = b.TypeName(vec, {0});
    uint32_t priv = b.QName(b.Namespace(ns_kind::Private, "Widget"), "secret");
    uint32_t prot = b.QName(b.Namespace(ns_kind::Protected, "com.acme:Widget"), "guarded");
    uint32_t sprot = b.QName(b.Namespace(ns_kind::StaticProtected, "com.acme:Widget"), "shared");
    uint32_t internal = b.QName(b.Namespace(ns_kind::PackageInternal, "com.acme"), "inner");
    // A namespace of kind Namespace gets no access word, unlike the package, private, protected
    // and internal kinds above.
    uint32_t custom = b.QName(b.Namespace(ns_kind::Namespace, "http://acme/ns"), "special");
    uint32_t pub = b.Public("", "open");
    AbcBlock abc = Parse(b.Bytes());

    const struct {
        uint32_t mn;
        const char* ns;
        const char* qualified;
        const char* type;
        const char* access;
    } cases[] = {
        {setName, "[a,b]", "[a,b].x", "x", "public "},
        {single, "a", "a.y", "y", "public "},
        {vs, "__AS3__.vec", "__AS3__.vec.Vector.<String>", "Vector.<String>", ""},
        {vvs, "__AS3__.vec", "__AS3__.vec.Vector.<Vector.<String>>", "Vector.<Vector.<String>>", ""},
        {vany, "__AS3__.vec", "__AS3__.vec.Vector.<*>", "Vector.<*>", ""},
        {priv, "Widget", "Widget.secret", "secret", "private "},
        {prot, "com.acme:Widget", "com.acme:Widget.guarded", "guarded", "protected "},
        {sprot, "com.acme:Widget", "com.acme:Widget.shared", "shared", "protected "},
        {internal, "com.acme", "com.acme.inner", "inner", "internal "},
        {custom, "http://acme/ns", "http://acme/ns.special", "special", ""},
        {pub, "", "open", "open", "public "},
        {0, "", "", "*", ""},
    };
    // The qualified name is streamed as the label, so a failing row can be told apart from the
    // others.
    for (const auto& c : cases) {
        EXPECT_EQ(NamespaceText(abc, c.mn), c.ns) << c.qualified;
        EXPECT_EQ(QualifiedName(abc, c.mn), c.qualified);
        EXPECT_EQ(TypeText(abc, c.mn), c.type) << c.qualified;
        EXPECT_EQ(AccessWord(abc, c.mn), c.access) << c.qualified;
    }
    // Out of range never reads outside the pools.
    EXPECT_EQ(QualifiedName(abc, 9999), "");
    EXPECT_EQ(TypeText(abc, 9999), "*");
}

// A type name whose parameter refers to itself. TypeText must stop nesting at some depth, so the
// test checks only the prefix and that the length stays under 400.
TEST(AbcNames, SelfReferringTypeNameStaysBounded) {
    AbcBuilder b;
    uint32_t vec = b.Public("__AS3__.vec", "Vector");
    uint32_t t = b.TypeName(vec, {0});
    // Patches the builder's pool after creation so parameter 0 points to the type name itself. The
    // reader must still accept it, because Parse expects success.
    b.abc.multinames[t].typeParams[0] = t;
    AbcBlock abc = Parse(b.Bytes());
    std::string text = TypeText(abc, t);
    EXPECT_EQ(text.rfind("Vector.<Vector.<", 0), 0u);
    EXPECT_LT(text.size(), 400u);
}

// The False, True and Null rows put the kind itself into the index field. ValueText is expected to
// print these three from the kind alone.
TEST(AbcNames, ValuesAndMetadata) {
    AbcBuilder b;
    AbcValue values[] = {
        {value_kind::Undefined, 0},
        {value_kind::Utf8, b.String("say \"hi\"")},
        {value_kind::Int, b.Int(-3)},
        {value_kind::UInt, b.UInt(4294967295u)},
        {value_kind::Double, b.Double(0.1)},
        {value_kind::Namespace, b.Namespace(ns_kind::Namespace, "http://x")},
        {value_kind::False, value_kind::False},
        {value_kind::True, value_kind::True},
        {value_kind::Null, value_kind::Null},
    };
    uint32_t md = b.Metadata("Event", {{"name", "change"}, {"type", "flash.events.Event"}});
    uint32_t bare = b.Metadata("Bindable", {});
    uint32_t keyless = b.Metadata("Frame", {{"", "x"}});
    AbcBlock abc = Parse(b.Bytes());
    const char* expected[] = {
        "undefined", "\"say \\\"hi\\\"\"", "-3", "4294967295", "0.1", "\"http://x\"", "false", "true", "null"};
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(ValueText(abc, values[i]), expected[i]);
    // Items are joined by commas as key="value". A tag with no items drops the parentheses, and an
    // item with an empty key prints only its quoted value.
    EXPECT_EQ(MetadataText(abc, md), "[Event(name=\"change\",type=\"flash.events.Event\")]");
    EXPECT_EQ(MetadataText(abc, bare), "[Bindable]");
    EXPECT_EQ(MetadataText(abc, keyless), "[Frame(\"x\")]");
}

// Errors: each case breaks one thing in a valid block.
TEST(AbcReader, RejectsBrokenBlocksWithoutTouchingTheResult) {
    // what labels a failure, bytes is the broken block, and message is a fragment the error text
    // must contain.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    {
        AbcBuilder b;
        AbcMultiname odd;
        // A multiname kind the reader does not know.
        odd.kind = 0x42;
        b.Add(odd);
        cases.push_back({"unknown multiname kind", b.Bytes(), "multiname kind"});
    }
    {
        AbcBuilder b;
        // Namespace index 57 is far beyond this builder's namespace pool.
        b.QName(57, "x");
        cases.push_back({"namespace index out of range", b.Bytes(), "out of range"});
    }
    {
        AbcBuilder b;
        // Parameter type 3 has no multiname in this nearly empty pool.
        b.Method({3});
        cases.push_back({"parameter type out of range", b.Bytes(), "parameter type"});
    }
    {
        AbcBuilder b;
        b.ScriptForClass(b.Class(b.Public("", "A"), 0));
        // Only one class exists, so class index 4 is out of range.
        b.abc.scripts[0].traits[0].index = 4;
        cases.push_back({"class index out of range", b.Bytes(), "trait class"});
    }
    {
        AbcBuilder b;
        uint32_t m = b.Method({b.Public("", "int")});
        // HasOptional with two defaults for a one-parameter method. There are more defaults than
        // parameters they could belong to.
        b.abc.methods[m].flags |= method_flag::HasOptional;
        b.abc.methods[m].options = {{value_kind::Int, 0}, {value_kind::Int, 0}};
        cases.push_back({"more defaults than parameters", b.Bytes(), "optional"});
    }
    {
        AbcBuilder b;
        uint32_t m = b.MethodWithBody();
        // A second Body for a method that already has one.
        b.Body(m, {0x47});
        cases.push_back({"two bodies", b.Bytes(), "two bodies"});
    }
    {
        AbcBuilder b;
        b.Script({});
        std::vector<uint8_t> bytes = b.Bytes();
        bytes.push_back(0);
        cases.push_back({"trailing bytes", bytes, "after the last"});
        // The copy is one byte longer than the block, so cutting three bytes leaves it two bytes
        // short of the real block and the reader runs off the end.
        bytes.resize(bytes.size() - 3);
        cases.push_back({"truncated", bytes, "exceeds the block"});
    }
    {
        // A string pool that claims a billion entries.
        std::vector<uint8_t> bytes = {16, 0, 46, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x04, 1, 'a'};
        // Must fail with the same message as a short block rather than trusting the count.
        cases.push_back({"huge count", bytes, "exceeds the block"});
    }
    {
        AbcBuilder b;
        // Value kind 0x33 is a constant kind the reader does not know.
        AbcTrait t = AbcBuilder::Slot(b.Public("", "x"), 0, {0x33, 1}, true);
        b.Script({t});
        cases.push_back({"unknown constant kind", b.Bytes(), "constant kind"});
    }
    for (const Case& c : cases) {
        AbcBlock out;
        // A sentinel: out.majorVersion must still be 99 afterwards, which shows that a failed read
        // leaves out untouched.
        out.majorVersion = 99;
        std::string error;
        EXPECT_FALSE(ParseAbc(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.majorVersion, 99) << c.what;
        EXPECT_TRUE(out.methods.empty()) << c.what;
    }
}

} // namespace
} // namespace tarnel::as3

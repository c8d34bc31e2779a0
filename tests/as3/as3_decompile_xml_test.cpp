// E4X values built from strings: the escape instructions print as source
// that escapes the same way, and the compiler's pattern of an XML literal
// with {values} prints as that literal.
#include <gtest/gtest.h>

#include <functional>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

struct XmlRow {
    const char* name;
    std::function<void(Asm&, AbcBuilder&)> value; // leaves one value on the stack
    const char* expected;                         // the source of trace(value)
};

// param1 untyped, param2 a String, param3 an int.
void Str(Asm& a, AbcBuilder& b, const char* s) { a.Op(op::PushString, b.String(s)); }

// The compiler's "<a b=" + ("\"" + esc_xattr(value) + "\"").
void AttributeOf(Asm& a, AbcBuilder& b, const char* before, uint8_t getlocal) {
    Str(a, b, before);
    Str(a, b, "\"");
    a.Op(getlocal).Op(op::EscXAttr).Op(op::Add);
    Str(a, b, "\"");
    a.Op(op::Add).Op(op::Add);
}

void NewOf(Asm& a, AbcBuilder& b, const char* type) {
    const uint32_t name = b.Public("", type);
    a.Op(op::FindPropStrict, name).Op(op::Swap).Op(op::ConstructProp, name, 1);
}

const XmlRow kRows[] = {
    // Escaping a constant gives a constant.
    {"ElementEscapeOfAStringLiteral",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "1<2 & \"3>\"\n");
         a.Op(op::EscXElem);
     },
     "trace(\"1&lt;2 &amp; \\\"3&gt;\\\"\\n\");\n"},
    {"AttributeEscapeOfAStringLiteral",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "1<2 & \"3>\"\n\r\t");
         a.Op(op::EscXAttr);
     },
     "trace(\"1&lt;2 &amp; &quot;3>&quot;&#xA;&#xD;&#x9;\");\n"},
    // Other values: an expression that escapes them once.
    {"AttributeEscapeOfAValue", [](Asm& a, AbcBuilder&) { a.Op(0xD1).Op(op::EscXAttr); },
     "trace(String(param1).replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\").replace(/\"/g, \"&quot;\")"
     ".replace(/\\n/g, \"&#xA;\").replace(/\\r/g, \"&#xD;\").replace(/\\t/g, \"&#x9;\"));\n"},
    {"ElementEscapeOfAString", [](Asm& a, AbcBuilder&) { a.Op(0xD2).Op(op::EscXElem); },
     "trace(String(param2).replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\").replace(/>/g, \"&gt;\"));\n"},
    {"ElementEscapeOfANumber", [](Asm& a, AbcBuilder&) { a.Op(0xD3).Op(op::EscXElem); }, "trace(String(param3));\n"},
    // XML and XMLList values give their XML text.
    {"ElementEscapeOfAnyValue", [](Asm& a, AbcBuilder&) { a.Op(0xD1).Op(op::EscXElem); },
     "trace((function (value:*):String { return value is XML || value is XMLList ? value.toXMLString() : "
     "String(value).replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\").replace(/>/g, \"&gt;\"); })(param1));\n"},
    // <a b={param1} c="x">text {param3}</a>
    {"LiteralWithAttributeAndContent",
     [](Asm& a, AbcBuilder& b) {
         AttributeOf(a, b, "<a b=", 0xD1);
         Str(a, b, " c=\"x\">text ");
         a.Op(op::Add).Op(0xD3).Op(op::EscXElem).Op(op::Add);
         Str(a, b, "</a>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(<a b={param1} c=\"x\">text {param3}</a>);\n"},
    // <{param2} k={param3}/>: the compiler puts a space after a computed tag name.
    {"LiteralWithComputedTagName",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<");
         a.Op(0xD2);
         Str(a, b, " ");
         a.Op(op::Add).Op(op::Add);
         AttributeOf(a, b, " k=", 0xD3);
         a.Op(op::Add);
         Str(a, b, "/>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(<{param2} k={param3}/>);\n"},
    {"LiteralKeepsCommentsAndQuotedBraces",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<a t=\"{x}\"><!-- <b> -->");
         a.Op(0xD1).Op(op::EscXElem).Op(op::Add);
         Str(a, b, "</a>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(<a t=\"{x}\"><!-- <b> -->{param1}</a>);\n"},
    {"XmlListLiteral",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<a/>");
         a.Op(0xD3).Op(op::EscXElem).Op(op::Add);
         NewOf(a, b, "XMLList");
     },
     "trace(<><a/>{param3}</>);\n"},
    // Text a literal cannot hold as it is stays a string: braces in content
    // would start an expression, an escape inside a quoted value has no {}.
    {"BracesInContentStayAString",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<a>{");
         a.Op(0xD3).Op(op::EscXElem).Op(op::Add);
         Str(a, b, "}</a>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(new XML(\"<a>{\" + String(param3) + \"}</a>\"));\n"},
    {"EscapeInsideAQuotedValueStaysAString",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<a b=\"x");
         a.Op(0xD3).Op(op::EscXAttr).Op(op::Add);
         Str(a, b, "\"/>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(new XML(\"<a b=\\\"x\" + String(param3).replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\")"
     ".replace(/\"/g, \"&quot;\").replace(/\\n/g, \"&#xA;\").replace(/\\r/g, \"&#xD;\").replace(/\\t/g, "
     "\"&#x9;\") + \"\\\"/>\"));\n"},
    // An unescaped value in content is not a {value} of a literal.
    {"UnescapedContentStaysAString",
     [](Asm& a, AbcBuilder& b) {
         Str(a, b, "<a>");
         a.Op(0xD2).Op(op::Add);
         Str(a, b, "</a>");
         a.Op(op::Add);
         NewOf(a, b, "XML");
     },
     "trace(new XML(\"<a>\" + param2 + \"</a>\"));\n"},
};

class XmlBodies : public ::testing::TestWithParam<XmlRow> {};

TEST_P(XmlBodies, PrintTheExpectedSource) {
    const XmlRow& row = GetParam();
    AbcBuilder b;
    const uint32_t trace = b.Public("", "trace");
    Asm a;
    row.value(a, b);
    a.Op(op::FindPropStrict, trace).Op(op::Swap).Op(op::CallPropVoid, trace, 1).Op(op::ReturnVoid);
    const uint32_t method = test::AddMethod(b, {0, b.Public("", "String"), b.Public("", "int")}, a);
    BodyText text = test::Decompile(b, method);
    EXPECT_EQ(text.text, row.expected);
    EXPECT_TRUE(text.complete);
}

INSTANTIATE_TEST_SUITE_P(As3Decompile, XmlBodies, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<XmlRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnel::as3

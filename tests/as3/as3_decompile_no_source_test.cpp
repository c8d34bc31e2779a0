// Byte code no compiler emits and no source can write (super on another
// object, the activation or a catch scope as values, a namespace that is no
// name): the text keeps a visible note where it stands instead of silently
// meaning something else; and the forms source does have print as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "as3/as3_decompile_test_support.h"
#include "engine/as3/abc_imports.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Asm;

struct Row {
    const char* name;
    std::function<void(Asm&, AbcBuilder&)> code; // a body of a method with two untyped parameters
    const char* expected;
};

// Adds an RTQName multiname: its name is fixed, while its namespace is popped from the stack at
// run time.
uint32_t RuntimeQualified(AbcBuilder& b, const char* name) {
    AbcMultiname mn;
    mn.kind = mn_kind::RTQName;
    mn.name = b.String(name);
    return b.Add(mn);
}

// Adds an RTQNameL multiname. Only the kind is set, because both namespace and name come off the
// stack.
uint32_t RuntimeQualifiedLate(AbcBuilder& b) {
    AbcMultiname mn;
    mn.kind = mn_kind::RTQNameL;
    return b.Add(mn);
}

// Passes the current stack top to trace. FindPropStrict pushes the receiver above the value, Swap
// brings the value back on top as the argument, and CallPropVoid takes one argument.
void TraceTop(Asm& a, AbcBuilder& b) {
    const uint32_t trace = b.Public("", "trace");
    a.Op(op::FindPropStrict, trace).Op(op::Swap).Op(op::CallPropVoid, trace, 1);
}

// Pushes this as scope 0, then makes an activation, keeps a copy in register 3 and pushes it as
// scope 1. Rows read it back with GetScopeObject 1.
void OpenActivation(Asm& a) {
    a.Op(op::GetLocal0).Op(op::PushScope).Op(op::NewActivation).Op(op::Dup).Op(op::SetLocal, 3).Op(op::PushScope);
}

const Row kRows[] = {
    // A getter may run: super.x read for nothing stays a statement.
    {"SuperGetterReadForNothing",
     [](Asm& a, AbcBuilder& b) { a.Op(op::GetLocal0).Op(op::GetSuper, b.Public("", "x")).Op(op::Pop); }, "super.x;\n"},
    // Some compilers find the receiver of super.x by looking x up, which finds this.
    {"SuperReceiverFoundByName",
     [](Asm& a, AbcBuilder& b) {
         const uint32_t x = b.Public("", "x");
         // The receiver of GetSuper is whatever FindPropStrict found for x, not register 0, yet
         // the expected text is plain super.x.
         a.Op(op::FindPropStrict, x).Op(op::GetSuper, x);
         TraceTop(a, b);
     },
     "trace(super.x);\n"},
    {"SuperGetterLeftOnTheStackAtReturn",
     [](Asm& a, AbcBuilder& b) { a.Op(op::GetLocal0).Op(op::GetSuper, b.Public("", "x")).Op(op::ReturnVoid); },
     "super.x;\n"},
    {"SuperGetterOnAnotherObject",
     [](Asm& a, AbcBuilder& b) { a.Op(op::NewObject, 0).Op(op::GetSuper, b.Public("", "x")).Op(op::Pop); },
     "super /* super on {} instead of this: no source form */.x;\n"},
    {"SuperSetterOnAnotherObject",
     [](Asm& a, AbcBuilder& b) {
         // GetLocal0 + 1 is the opcode that pushes param1, so super is applied to the first
         // parameter instead of this.
         a.Op(static_cast<uint8_t>(op::GetLocal0 + 1)).Op(op::PushByte).U8(4).Op(op::SetSuper, b.Public("", "x"));
     },
     "super /* super on param1 instead of this: no source form */.x = 4;\n"},
    {"SuperCallOnAnotherObject",
     [](Asm& a, AbcBuilder& b) { a.Op(op::PushByte).U8(0).Op(op::CallSuperVoid, b.Public("", "f"), 0); },
     "super /* super on 0 instead of this: no source form */.f();\n"},
    {"SuperConstructorOnNull", [](Asm& a, AbcBuilder&) { a.Op(op::PushNull).Op(op::ConstructSuper, 0); },
     "super /* super on null instead of this: no source form */();\n"},
    {"ActivationAsAValue",
     [](Asm& a, AbcBuilder& b) {
         OpenActivation(a);
         a.Op(op::GetScopeObject).U8(1);
         TraceTop(a, b);
     },
     "trace(activation /* a scope object of the method as a value: no source form */);\n"},
    {"NameTheActivationDoesNotHold",
     [](Asm& a, AbcBuilder& b) {
         OpenActivation(a);
         a.Op(op::GetScopeObject).U8(1).Op(op::PushByte).U8(3).Op(op::SetProperty, b.Public("", "dynamicProp"));
     },
     "activation /* the method's activation object: no source form */.dynamicProp = 3;\n"},
    {"CatchScopeOutsideItsHandler",
     [](Asm& a, AbcBuilder& b) {
         // NewCatch 0 makes the scope for exception entry 0, which this row adds below, while the
         // code runs outside that entry's handler.
         a.Op(op::NewCatch, 0).Op(op::GetSlot, 1);
         TraceTop(a, b);
         a.Op(op::ReturnVoid);
         // The labels after the return only give the exception entry its from, to and target
         // offsets, and the handler's Nop ends the body.
         a.Label("from").Op(op::Nop).Label("to").Op(op::Nop).Label("handler").Op(op::Nop);
         AbcException ex;
         ex.from = static_cast<uint32_t>(a.Offset("from"));
         ex.to = static_cast<uint32_t>(a.Offset("to"));
         ex.target = static_cast<uint32_t>(a.Offset("handler"));
         ex.varName = b.Public("", "e");
         a.exceptions.push_back(ex);
     },
     "trace(catch /* the scope of a catch made outside its handler: no source form */.slot1);\n"},
    {"ClassDefinedAmongScopesOfObjects",
     [](Asm& a, AbcBuilder& b) {
         const uint32_t object = b.Public("", "Object");
         const uint32_t cls = b.Class(b.Public("", "Inner"), object);
         // An empty object is pushed as a scope before NewClass, so the class is defined with {}
         // among its scopes.
         a.Op(op::NewObject, 0).Op(op::PushScope).Op(op::GetLex, object).Op(op::NewClass, cls);
         TraceTop(a, b);
         a.Op(op::PopScope);
     },
     "trace(Inner /* defined with {} among its scopes: no source form */);\n"},
    {"MethodCalledByItsIndex",
     [](Asm& a, AbcBuilder&) { a.Op(static_cast<uint8_t>(op::GetLocal0 + 1)).Op(op::CallMethod, 3, 0).Op(op::Pop); },
     "param1./* a method called by its index: no source form */method_3();\n"},
    // A namespace read at run time keeps its place: obj.ns::name, obj.ns::[name].
    {"RuntimeNamespaceByName",
     [](Asm& a, AbcBuilder& b) {
         a.Op(static_cast<uint8_t>(op::GetLocal0 + 1))
             .Op(static_cast<uint8_t>(op::GetLocal0 + 2))
             .Op(op::GetProperty, RuntimeQualified(b, "hello"));
         TraceTop(a, b);
         a.Op(static_cast<uint8_t>(op::GetLocal0 + 1))
             .Op(static_cast<uint8_t>(op::GetLocal0 + 2))
             .Op(op::PushString, b.String("hello"));
         // RTQNameL pops both parts: "hello" as the name and param2 as the namespace, which prints
         // as param2::["hello"].
         a.Op(op::GetProperty, RuntimeQualifiedLate(b));
         TraceTop(a, b);
     },
     "trace(param1.param2::hello);\ntrace(param1.param2::[\"hello\"]);\n"},
    {"RuntimeNamespaceSourceCannotName",
     [](Asm& a, AbcBuilder& b) {
         a.Op(static_cast<uint8_t>(op::GetLocal0 + 1))
             .Op(op::NewObject, 0)
             .Op(op::GetProperty, RuntimeQualified(b, "hello"));
         TraceTop(a, b);
         // Here the namespace is a fresh {} object, which no source name can denote, so each read
         // carries a note.
         a.Op(static_cast<uint8_t>(op::GetLocal0 + 1)).Op(op::NewObject, 0).Op(op::PushString, b.String("hello"));
         a.Op(op::GetProperty, RuntimeQualifiedLate(b));
         TraceTop(a, b);
     },
     "trace(param1./* in the namespace {} at run time: no source form */hello);\n"
     "trace(param1[/* in the namespace {} at run time: no source form */ \"hello\"]);\n"},
};

class NoSourceBodies : public ::testing::TestWithParam<Row> {};

// Only rows without exception entries get a closing ReturnVoid. The method has two untyped
// parameters, and the row's exceptions are copied onto the last body after AddMethod.
TEST_P(NoSourceBodies, PrintTheExpectedSource) {
    const Row& row = GetParam();
    AbcBuilder b;
    Asm a;
    row.code(a, b);
    if (a.exceptions.empty()) a.Op(op::ReturnVoid);
    const uint32_t method = test::AddMethod(b, {0, 0}, a);
    b.abc.bodies.back().exceptions = a.exceptions;
    BodyText text = test::Decompile(b, method);
    EXPECT_EQ(text.text, row.expected);
}

// Each instance is named by the row's name, so names must be unique and valid as gtest test names.
INSTANTIATE_TEST_SUITE_P(As3Decompile, NoSourceBodies, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarnel::as3

namespace tarnel::as3 {
namespace {

// A class's methods see the global object, then the classes its script
// pushed before defining it, then the class: those print by name, imported.
TEST(As3DecompileOuterScopes, ClassesOfTheOuterScopesPrintByName) {
    AbcBuilder b;
    const uint32_t object = b.Public("", "Object");
    const uint32_t dispatcher = b.Public("flash.events", "EventDispatcher");
    const uint32_t cls = b.Class(b.Public("app", "Widget"), dispatcher);
    Asm init;
    // Script init pushes the global as scope 0, then pushes it again as the value that
    // InitProperty later stores the class on.
    init.Op(op::GetLocal0).Op(op::PushScope).Op(op::GetScopeObject).U8(0);
    // Object and EventDispatcher are pushed as scopes before NewClass, so they become the class's
    // outer scopes after the global.
    init.Op(op::GetLex, object).Op(op::PushScope).Op(op::GetLex, dispatcher).Op(op::PushScope);
    // The base class is pushed for NewClass, and both scopes are popped before InitProperty binds
    // the class on the global by its name.
    init.Op(op::GetLex, dispatcher).Op(op::NewClass, cls).Op(op::PopScope).Op(op::PopScope);
    init.Op(op::InitProperty, b.abc.instances[cls].name).Op(op::ReturnVoid);
    const uint32_t script = b.ScriptForClass(cls);
    const uint32_t scriptInit = b.abc.scripts[script].init;
    // Puts the hand-built init code into the body of the script's init method and links the method
    // to that body.
    for (uint32_t i = 0; i < b.abc.bodies.size(); ++i) {
        if (b.abc.bodies[i].method != scriptInit) continue;
        b.abc.bodies[i].code = init.Bytes();
        b.abc.methods[scriptInit].body = i;
    }
    Asm a;
    // GetOuterScope 0 to 4: the expected text shows global, Object, EventDispatcher, Widget, and
    // at index 4 an "outer" note.
    for (uint8_t i = 0; i < 5; ++i) {
        a.Op(op::GetOuterScope, i);
        TraceTop(a, b);
    }
    a.Op(op::ReturnVoid);
    const uint32_t method = test::AddMethod(b, {}, a);
    // Making the method the instance init of cls ties its outer scopes to the class's script.
    b.abc.methods[method].owner = MethodOwner::Instance;
    b.abc.methods[method].ownerIndex = cls;
    b.abc.instances[cls].init = method;
    EXPECT_EQ(test::Decompile(b, method).text,
              "trace(global /* a scope object of the method as a value: no source form */);\n"
              "trace(Object);\ntrace(EventDispatcher);\ntrace(Widget);\n"
              "trace(outer /* a scope object of the method as a value: no source form */);\n");
    // The superclass, reached only through the outer scopes, must also appear among the class's
    // imports by its full name.
    const std::vector<std::string> imports = CollectImports(b.abc, cls);
    EXPECT_NE(std::find(imports.begin(), imports.end(), "flash.events.EventDispatcher"), imports.end());
}

} // namespace
} // namespace tarnel::as3

// Variables, members and clip properties: reading, setting, declaring,
// deleting and enumerating them.
#include "engine/as2/action_decoder.h"

#include <cmath>

namespace tarnel::as2::decode {

namespace {

// Indexed by property number: GetProperty or SetProperty index n names kProperties[n]; the 22
// entries match the bound in PropertyName.
constexpr const char* kProperties[] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse",
};

// An empty-string target in GetProperty or SetProperty refers to the clip the script runs in.
bool EmptyString(const Expr& e) { return e.kind == ExprKind::String && e.text.empty(); }

} // namespace

// A property's name (_x) alone stands for the property of the clip the
// script runs in; as a variable it goes through eval/set, which look it up
// in scope (a with block's object first).
ExprPtr VariableRef(const ExprPtr& name) {
    // Only a string constant that is a plain name becomes a bare name; for anything else this
    // returns null, and callers fall back to eval or set.
    if (name->kind != ExprKind::String || !PlainName(name->text)) return nullptr;
    // A variable named like a property returns null, so it prints as eval("_x") or set("_x", v)
    // rather than the bare property.
    for (const char* p : kProperties)
        if (name->text == p) return nullptr;
    return NameExpr(name->text);
}

ExprPtr VariableValue(const ExprPtr& name) {
    if (ExprPtr ref = VariableRef(name)) return ref;
    // A name computed at run time, for example, becomes eval(name).
    return CallExpr("eval", {name});
}

ExprPtr PropertyName(const ExprPtr& index) {
    double v = 0;
    // Only whole numbers from 0 to 21 map: 3 gives _yscale, while 2.5 or 22 stay as the index
    // expression.
    if (LiteralNumber(*index, v) && v >= 0 && v < 22 && v == std::floor(v))
        return NameExpr(kProperties[static_cast<int>(v)]);
    return index;
}

size_t Decoder::StepVariable(const Region& r, Stack& st, size_t i, Sink& sink) {
    switch (acts_[i].code) {
        // Operands come off in reverse order of pushing; in the cases below, the name is popped
        // before the object.
        case actioncode::GetVariable: st.push_back(VariableValue(Pop(st))); return i + 1;
        case actioncode::SetVariable: return SetVariable(r, st, i, sink);
        case actioncode::DefineLocal: return DefineLocal(r, st, i, sink);
        case actioncode::DefineLocal2: {
            ExprPtr name = Pop(st);
            // DefineLocal2 declares without a value; only an identifier string can be printed as
            // var.
            if (name->kind == ExprKind::String && IsIdentifier(name->text)) {
                sink.Emit(LineStmt("var ", NameExpr(name->text), ";"));
            } else {
                Marker(sink, "// [local variable without a usable name]");
            }
            return i + 1;
        }
        case actioncode::Delete: {
            // Prints as delete object[name], the member form.
            ExprPtr name = Pop(st), object = Pop(st);
            st.push_back(NodeExpr(ExprKind::Unary, "delete ", {NodeExpr(ExprKind::Member, "", {object, name})}));
            return i + 1;
        }
        case actioncode::Delete2:
            st.push_back(NodeExpr(ExprKind::Unary, "delete ", {VariableValue(Pop(st))}));
            return i + 1;
        case actioncode::GetProperty: {
            ExprPtr index = Pop(st), target = Pop(st);
            ExprPtr prop = PropertyName(index);
            // Prints as a bare _x only for the script's own clip and a mapped property; anything
            // else becomes getProperty(target, prop).
            const bool own = EmptyString(*target) && prop->kind == ExprKind::Name;
            st.push_back(own ? prop : CallExpr("getProperty", {target, prop}));
            return i + 1;
        }
        case actioncode::SetProperty: return SetProperty(r, st, i, sink);
        case actioncode::GetMember: {
            ExprPtr name = Pop(st), object = Pop(st);
            st.push_back(NodeExpr(ExprKind::Member, "", {object, name}));
            return i + 1;
        }
        case actioncode::SetMember: {
            ExprPtr value = Pop(st), name = Pop(st), object = Pop(st);
            // Decoding resumes at the index DroppedStore returns, not at i + 1.
            const size_t after = DroppedStore(r, i, value);
            sink.Emit(ExprStmt(AssignExpr(NodeExpr(ExprKind::Member, "", {object, name}), value)));
            return after;
        }
        case actioncode::Enumerate:
            // Enumerate takes a variable name, resolved as GetVariable does; Enumerate2 takes the
            // object value as it is.
            st.push_back(NodeExpr(ExprKind::Enumeration, "", {VariableValue(Pop(st))}));
            return i + 1;
        case actioncode::Enumerate2: st.push_back(NodeExpr(ExprKind::Enumeration, "", {Pop(st)})); return i + 1;
        default: return kNoIndex;
    }
}

size_t Decoder::SetVariable(const Region& r, Stack& st, size_t i, Sink& sink) {
    ExprPtr value = Pop(st), name = Pop(st);
    const size_t after = DroppedStore(r, i, value);
    ExprPtr ref = VariableRef(name);
    // Without a bare name, the assignment is printed as set(name, value).
    if (!ref) {
        sink.Emit(ExprStmt(CallExpr("set", {name, value})));
        return after;
    }
    ExprPtr assign = AssignExpr(ref, value);
    // x++ as a value: the old value, read or duplicated before the step, waits below.
    if (assign->kind == ExprKind::Postfix && !st.empty() &&
        (st.back() == value->args[0] || (st.back()->kind == ExprKind::Name && SameExpr(*st.back(), *ref)))) {
        // When x++ is used as a value, its old value waits on top, either as the same pointer as
        // the postfix operand or as the same name. The postfix takes that entry's place instead of
        // being printed, so `y = x++` reads as one expression.
        st.back() = assign;
        return after;
    }
    sink.Emit(ExprStmt(assign));
    return after;
}

size_t Decoder::DefineLocal(const Region& r, Stack& st, size_t i, Sink& sink) {
    ExprPtr value = Pop(st), name = Pop(st);
    const size_t after = DroppedStore(r, i, value);
    // An identifier gives var name = value; any other name falls back to set(name, value).
    if (name->kind == ExprKind::String && IsIdentifier(name->text)) {
        sink.Emit(LineStmt("var ", NodeExpr(ExprKind::Assign, "=", {NameExpr(name->text), value}), ";"));
    } else {
        sink.Emit(ExprStmt(CallExpr("set", {name, value})));
    }
    return after;
}

size_t Decoder::SetProperty(const Region& r, Stack& st, size_t i, Sink& sink) {
    ExprPtr value = Pop(st), index = Pop(st), target = Pop(st);
    const size_t after = DroppedStore(r, i, value);
    ExprPtr prop = PropertyName(index);
    // Uses the same own-clip rule as GetProperty: "" and a known property give a plain assignment
    // to _x.
    if (EmptyString(*target) && prop->kind == ExprKind::Name) {
        sink.Emit(ExprStmt(AssignExpr(prop, value)));
    } else {
        sink.Emit(ExprStmt(CallExpr("setProperty", {target, prop, value})));
    }
    return after;
}

} // namespace tarnel::as2::decode

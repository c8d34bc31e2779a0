// Objects and calls: function and method calls, new, array and object
// literals, the class statements (extends, implements, cast), return and
// throw.
#include "engine/as2/action_decoder.h"

#include "engine/as2/action_names.h"

namespace tarnel::as2::decode {

size_t Decoder::StepObject(const Region&, Stack& st, size_t i, Sink& sink) {
    const uint8_t code = acts_[i].code;
    switch (code) {
        case actioncode::CallFunction:
        case actioncode::NewObject: st.push_back(CallOrNew(code, st, sink)); return i + 1;
        case actioncode::CallMethod:
        case actioncode::NewMethod: {
            ExprPtr method = Pop(st), object = Pop(st);
            std::vector<ExprPtr> args = PopArgs(st, sink);
            args.insert(args.begin(), {object, method});
            const ExprKind kind = code == actioncode::CallMethod ? ExprKind::MethodCall : ExprKind::NewMethod;
            st.push_back(NodeExpr(kind, "", std::move(args)));
            return i + 1;
        }
        case actioncode::InitArray: st.push_back(NodeExpr(ExprKind::ArrayLiteral, "", PopArgs(st, sink))); return i + 1;
        case actioncode::InitObject: {
            // The pairs were pushed in source order: the last pair comes off first.
            const size_t n = PopCount(st, sink, 2);
            std::vector<ExprPtr> items(2 * n);
            for (size_t k = 2 * n; k-- > 0;) items[k] = Pop(st);
            st.push_back(NodeExpr(ExprKind::ObjectLiteral, "", std::move(items)));
            return i + 1;
        }
        case actioncode::CastOp: {
            // A cast gives null for a value of another type: no conversion call.
            ExprPtr object = Pop(st), ctor = Pop(st);
            st.push_back(NodeExpr(ExprKind::Binary, "as", {object, ctor}));
            return i + 1;
        }
        case actioncode::Extends: {
            ExprPtr super = Pop(st), sub = Pop(st);
            std::string text = PrintExpr(*sub, 0) + " extends " + PrintExpr(*super, 0);
            sink.Emit(ExprStmt(RawExpr(std::move(text), Precedence::Comma, {sub, super})));
            return i + 1;
        }
        case actioncode::ImplementsOp: Implements(st, sink); return i + 1;
        case actioncode::Return: {
            ExprPtr v = Pop(st);
            sink.Emit(v->kind == ExprKind::Undefined ? LineStmt("return;", nullptr, "") : LineStmt("return ", v, ";"));
            return i + 1;
        }
        case actioncode::Throw: sink.Emit(LineStmt("throw ", Pop(st), ";")); return i + 1;
        default: return kNoIndex;
    }
}

// f(args) or new F(args): a name that is no plain name (a path) goes
// through eval, as does a function named like an action (gotoAndStop
// found in scope).
ExprPtr Decoder::CallOrNew(uint8_t code, Stack& st, Sink& sink) {
    const bool call = code == actioncode::CallFunction;
    ExprPtr name = Pop(st);
    std::vector<ExprPtr> args = PopArgs(st, sink);
    if (name->kind == ExprKind::String && (!PlainName(name->text) || (call && IsActionCallName(name->text))))
        name = CallExpr("eval", {name});
    args.insert(args.begin(), name);
    return NodeExpr(call ? ExprKind::Call : ExprKind::New, "", std::move(args));
}

void Decoder::Implements(Stack& st, Sink& sink) {
    ExprPtr ctor = Pop(st);
    // The interfaces were pushed in source order.
    std::vector<ExprPtr> interfaces = PopArgs(st, sink);
    std::reverse(interfaces.begin(), interfaces.end());
    std::string text = PrintExpr(*ctor, 0) + " implements ";
    for (size_t k = 0; k < interfaces.size(); ++k) text += (k ? ", " : "") + PrintExpr(*interfaces[k], 0);
    interfaces.insert(interfaces.begin(), ctor);
    sink.Emit(ExprStmt(RawExpr(text, Precedence::Comma, std::move(interfaces))));
}

} // namespace tarnel::as2::decode

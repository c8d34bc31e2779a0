// The stack and the registers: push, pop, duplicate, swap, storeRegister
// and the constant pool the pushes read.
#include "engine/as2/action_decoder.h"

namespace tarnel::as2::decode {

// Each handled code consumes exactly one action and returns i + 1; any other code returns
// kNoIndex.
size_t Decoder::StepStack(const Region&, Stack& st, size_t i, Sink& sink) {
    const ActionView& a = acts_[i];
    switch (a.code) {
        case actioncode::Pop: DropValue(st, sink); return i + 1;
        case actioncode::PushDuplicate: {
            // The same pointer goes on twice, and DropValue relies on that pointer identity to
            // recognise the spare copy.
            ExprPtr v = Pop(st);
            st.push_back(v);
            st.push_back(v);
            return i + 1;
        }
        case actioncode::StackSwap: {
            // x was on top and y below it, so [.., y, x] becomes [.., x, y].
            ExprPtr x = Pop(st), y = Pop(st);
            st.push_back(x);
            st.push_back(y);
            return i + 1;
        }
        case actioncode::StoreRegister: StoreRegister(a, st, sink); return i + 1;
        case actioncode::ConstantPool:
            // Later Constant8/Constant16 pushes index into pool_; a failed read only adds a marker
            // and decoding goes on.
            if (!ReadConstantPool(a.operands, options_.swfVersion, pool_)) Marker(sink, "// [malformed constant pool]");
            return i + 1;
        case actioncode::Push: PushValues(a, st, sink); return i + 1;
        default: return kNoIndex;
    }
}

// A value nothing uses any more: printed when taking it does something.
void Decoder::DropValue(Stack& st, Sink& sink) {
    ExprPtr v = Pop(st);
    // When the entry below is the same pointer, the dropped value is a duplicate's copy; the
    // original still waits on the stack, so printing it here would show it twice.
    if (!st.empty() && st.back() == v) return; // the copy of a duplicated value
    // Literals, names, register reads and enumerations do nothing when evaluated, so they are
    // discarded silently.
    if (IsLiteral(*v) || v->kind == ExprKind::Name || v->kind == ExprKind::Register || v->kind == ExprKind::Enumeration)
        return;
    // An unused store is printed as a register assignment rather than as a bare expression.
    sink.Emit(v->kind == ExprKind::StoreRegister ? StoreStatement(*v) : ExprStmt(v));
}

void Decoder::StoreRegister(const ActionView& a, Stack& st, Sink& sink) {
    uint8_t reg = 0;
    // On a bad operand the marker is emitted and the value stays on the stack.
    if (!ReadRegisterNumber(a.operands, reg)) {
        Marker(sink, "// [malformed storeRegister]");
        return;
    }
    ExprPtr v = Pop(st);
    // An enumeration stored in a register is remembered for that register and pushed back
    // unwrapped; when v is not itself the Enumeration, its first argument is the one kept.
    if (IsEnumerationValue(*v)) {
        SetEnumeration(reg, v->kind == ExprKind::Enumeration ? v : v->args[0]);
        // Records the register's enumeration object together with its register number.
        enumStores_.emplace_back(regs_[reg].enumeration.get(), reg);
        st.push_back(v);
        return;
    }
    // Any other store to the register ends its enumeration.
    if (regs_[reg].enumeration) SetEnumeration(reg, nullptr);
    Expr e;
    e.kind = ExprKind::StoreRegister;
    e.reg = reg;
    e.text = RegisterName(reg);
    e.args.push_back(v);
    // The store stays on the stack as a value, so it can print inline where it is used; DropValue
    // or PushRegister print it as a statement otherwise.
    st.push_back(MakeExpr(std::move(e)));
}

void Decoder::PushValues(const ActionView& a, Stack& st, Sink& sink) {
    std::vector<PushValue> values;
    // ok is checked only after the loop, so the values read before a malformed entry are still
    // pushed before the marker.
    const bool ok = ReadPushValues(a.operands, options_.swfVersion, values);
    for (const PushValue& v : values) {
        switch (v.type) {
            case PushType::String: st.push_back(StringExpr(v.text)); break;
            case PushType::Float:
            case PushType::Double: st.push_back(NumberExpr(v.number)); break;
            case PushType::Null: st.push_back(NullExpr()); break;
            case PushType::Undefined: st.push_back(UndefinedExpr()); break;
            case PushType::Register: PushRegister(v.reg, st, sink); break;
            case PushType::Boolean: st.push_back(BooleanExpr(v.boolean)); break;
            case PushType::Integer: st.push_back(NumberExpr(v.integer)); break;
            case PushType::Constant8:
            case PushType::Constant16:
                // An index past the pool (for example 7 when the pool holds 5 strings) marks the
                // decode incomplete and pushes an undefined that names the index.
                if (v.index < pool_.size()) {
                    st.push_back(StringExpr(pool_[v.index]));
                } else {
                    complete_ = false;
                    st.push_back(RawExpr("undefined /* [missing constant " + std::to_string(v.index) + "] */"));
                }
                break;
        }
    }
    if (!ok) Marker(sink, "// [malformed push]");
}

void Decoder::PushRegister(uint8_t reg, Stack& st, Sink& sink) {
    // A store still waiting on the stack happened before this read: print
    // it now, so the read does not come first.
    const size_t lowest = st.size() > 16 ? st.size() - 16 : 0;
    for (size_t k = st.size(); k-- > lowest;) {
        if (st[k]->kind == ExprKind::StoreRegister && st[k]->reg == reg) {
            sink.Emit(StoreStatement(*st[k]));
            // After the store is printed, the register holds the value, so a read of it takes the
            // store's place; only the nearest store is flushed.
            st[k] = RegisterRead(reg);
            break;
        }
    }
    st.push_back(RegisterRead(reg));
}

} // namespace tarnel::as2::decode

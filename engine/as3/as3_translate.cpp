/*
 * Translates the instructions of one flow block of a method body into statements and pending
 * expressions by running the operand stack symbolically. TranslateBlock builds a Translator over a
 * BodyContext, a SimState and an output list. Run steps through the block and passes each
 * instruction to Handle, which pops and pushes expression trees, emits statements and records how
 * the block leaves: condition, jump, switch, return or throw. Registers and slots get their names
 * from the BodyContext helpers and the traits of the activation, instance, class or script. Values
 * stored into compiler temporaries stay pending in SimState instead of becoming statements, and
 * SimState is shared by every block the caller runs with it.
 */
#include "engine/as3/as3_translator.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"
#include "engine/as3/outer_scopes.h"
#include "engine/as3/xml_literals.h"

namespace tarnel::as3 {

// Register 0 is always the receiver. Next come source names, then parameters numbered from 1, then
// the rest or arguments register. For example, with two parameters and NeedRest and no source
// names, r=1 gives "param1", r=3 gives "rest" and r=4 gives "_local_4".
std::string BodyContext::RegisterName(uint32_t r) const {
    if (r == 0) return "this";
    if (auto named = sourceNames.find(r); named != sourceNames.end()) return named->second;
    const size_t params = method.paramTypes.size();
    if (r <= params) return "param" + std::to_string(r);
    if (r == params + 1 && (method.flags & method_flag::NeedRest)) return "rest";
    if (r == params + 1 && (method.flags & method_flag::NeedArguments)) return "arguments";
    return "_local_" + std::to_string(r);
}

// Register 0 also counts, because r <= params holds for any parameter count. With two parameters
// and NeedArguments, registers 0 to 3 are parameters and 4 is not.
bool BodyContext::IsParameter(uint32_t r) const {
    const size_t params = method.paramTypes.size();
    if (r <= params) return true;
    return r == params + 1 && (method.flags & (method_flag::NeedRest | method_flag::NeedArguments));
}

// Declared parameters take their type from paramTypes[r - 1]. The extra rest or arguments register
// is typed "Array". Register 0 and locals return an empty string, which means no known type.
std::string BodyContext::RegisterType(uint32_t r) const {
    if (r >= 1 && r <= method.paramTypes.size()) return TypeText(abc, method.paramTypes[r - 1]);
    if (IsParameter(r) && r > 0) return "Array";
    return {};
}

namespace {

// Changes a copy so that other holders of the shared expression keep their role and numbers.
// origin points at the copy itself, so later identity checks treat it as a new value.
ExprPtr Tagged(const ExprPtr& e, ExprRole role, int64_t n1 = 0, int64_t n2 = 0) {
    auto copy = std::make_shared<Expr>(*e);
    copy->role = role;
    copy->number = n1;
    copy->number2 = n2;
    copy->origin = copy.get();
    copy->originKeep.reset();
    return copy;
}

// super of the receiver: source writes it only for this. Some compilers find
// the receiver of super.name by looking name up, which finds this too.
ExprPtr SuperOf(const ExprPtr& receiver, const std::string& name = {}) {
    // A lookup by name pushes an Implicit leaf whose text is the looked-up name; if that name
    // equals the member name, the receiver is the one the lookup found.
    const bool foundByName = receiver->role == ExprRole::Implicit && !name.empty() && receiver->text == name;
    if (receiver->role == ExprRole::This || foundByName) return MakeLeaf("super", {}, ExprRole::Super);
    return MakeLeaf("super " + NoSourceNote("super on " + PrintExpr(receiver) + " instead of this"), {},
                    ExprRole::Super);
}

// Replaces pending copies of `from` (on the stack and in temporaries) by `to`.
bool ReplacePending(SimState& st, const ExprPtr& from, const ExprPtr& to) {
    // Returns whether anything matched. Callers use that to tell whether the pending value was
    // still wanted, and they fall back to a statement when it was not.
    bool any = false;
    for (ExprPtr& e : st.stack)
        if (SameValue(e, from)) e = to, any = true;
    for (auto& [reg, e] : st.specialRegisters)
        if (SameValue(e, from)) e = to, any = true;
    return any;
}

// An object literal with no parts, as pushed by newobject with a count of 0.
bool IsFunctionNameScope(const ExprPtr& e) { return e->kind == ExprKind::ObjectLit && e->parts.empty(); }

// The text of a nested function with its name after the keyword.
ExprPtr NamedFunction(const ExprPtr& f, const std::string& name) {
    // Expects text that starts with "function ". Its caller checks that with rfind. For example,
    // "function (a) {...}" named f becomes "function f(a) {...}".
    auto copy = std::make_shared<Expr>(*f);
    copy->text = "function " + name + copy->text.substr(std::string("function ").size());
    copy->origin = copy.get();
    copy->originKeep.reset();
    return copy;
}

bool HasSlot(const AbcTrait& t) {
    return t.IsSlotLike() || t.Type() == trait_type::Class || t.Type() == trait_type::Function;
}

// The trait holding slot `slot` among traits: slots, constants, classes and
// functions have slot ids. Where none has one (all 0), the player numbers
// them in order from 1, which holds when no base class has slots before them
// (numberedFromOne).
const AbcTrait* TraitOfSlot(const std::vector<AbcTrait>& traits, uint32_t slot, bool numberedFromOne = true) {
    // Slot 0 never names a trait. An explicit id match wins first. Positional numbering counts
    // only slot-holding traits and is used only when none of them has a nonzero id. For example,
    // three slot traits all with id 0 and slot=2 give the second one, while methods in between are
    // skipped.
    if (slot == 0) return nullptr;
    bool anyId = false;
    for (const AbcTrait& t : traits) {
        if (!HasSlot(t)) continue;
        if (t.slotId == slot) return &t;
        anyId = anyId || t.slotId != 0;
    }
    if (anyId || !numberedFromOne) return nullptr;
    uint32_t n = 0;
    for (const AbcTrait& t : traits)
        if (HasSlot(t) && ++n == slot) return &t;
    return nullptr;
}

// Types whose variables cannot hold null.
bool IsValueType(const std::string& type) {
    // A null store into a local declared with one of these types is not taken as a hint about its
    // type.
    return type == "int" || type == "uint" || type == "Number" || type == "Boolean";
}

} // namespace

// Script methods carry their script index directly. Class and instance methods are matched against
// the class traits of each script by class index. Any other owner gives kNoIndex, and so does a
// class that no script defines.
uint32_t ScriptOfMethod(const AbcBlock& abc, const AbcMethod& m) {
    if (m.owner == MethodOwner::Script) return m.ownerIndex;
    if (m.owner != MethodOwner::Instance && m.owner != MethodOwner::Class) return kNoIndex;
    for (uint32_t s = 0; s < abc.scripts.size(); ++s)
        for (const AbcTrait& t : abc.scripts[s].traits)
            if (t.Type() == trait_type::Class && t.index == m.ownerIndex) return s;
    return kNoIndex;
}

// The name part of a member access: "*" for the any-name, "ns::name" for a
// name of a user namespace source can name, the plain name otherwise.
std::string MemberNameText(const AbcBlock& abc, const NameRef& n) {
    // A name index of 0 on these kinds prints as "*". A runtime namespace that is a plain
    // identifier prints as "ns::name"; any other runtime namespace gets a note. A QName in a
    // namespace of kind Namespace is prefixed only when DeclaredNamespace finds a declared name
    // for its URI.
    const AbcMultiname& m = abc.Multiname(n.multiname);
    const bool anyName = m.name == 0 && (m.IsQName() || m.kind == mn_kind::Multiname || m.kind == mn_kind::MultinameA ||
                                         m.kind == mn_kind::RTQName || m.kind == mn_kind::RTQNameA);
    std::string name = anyName ? std::string("*") : NameText(abc, n.multiname);
    if (n.runtimeNamespace) {
        const Expr& ns = *n.runtimeNamespace;
        if (ns.kind == ExprKind::Leaf && IsIdentifier(ns.text)) return ns.text + "::" + name;
        return NoSourceNote("in the namespace " + PrintExpr(n.runtimeNamespace) + " at run time") + name;
    }
    if (!m.IsQName()) return name;
    const AbcNamespace& ns = abc.Namespace(m.ns);
    if (ns.kind != ns_kind::Namespace) return name;
    const NamespaceDecl decl = DeclaredNamespace(abc, abc.String(ns.name));
    return decl.name.empty() ? name : decl.name + "::" + name;
}

// The cases are checked in order: scope objects, compiler temporaries, postfix steps, assignments
// to known variables, and the first store, which declares a var. Only the last two emit a
// statement.
void Translator::WriteRegister(uint32_t r, ExprPtr v) {
    // Activation and catch scope objects are held only as register values, so later getlocals
    // return the scope object itself and no assignment statement is emitted.
    if (v->role == ExprRole::Activation || v->role == ExprRole::CatchScope) {
        st_.specialRegisters[r] = v;
        return;
    }
    // Drops any value held from an earlier store, so a read after this store does not see the
    // stale expression.
    st_.specialRegisters.erase(r);
    // A killed register whose value has an effect and is stored again before
    // any read (a script's completion value) is stored like a variable: held
    // as a temporary, the effect would be lost with the next store.
    const bool unread = HasEffect(v) && StoredAgainBeforeRead(r);
    // A temporary here is a register the body kills somewhere, that is not the receiver or a
    // parameter and that has not been declared yet.
    if (r != 0 && !ctx_.IsParameter(r) && ctx_.killedRegisters.count(r) && !unread && !st_.declared.count(r)) {
        // A compiler temporary: its uses read the value itself (once, see Settle).
        if (HasEffect(v) && ReadsAhead(r) > 1) MarkShared(v);
        st_.specialRegisters[r] = std::move(v);
        return;
    }
    const bool declared = r == 0 || ctx_.IsParameter(r) || st_.declared.count(r);
    // r++ whose old value is still wanted: the pending value becomes the postfix expression.
    if (declared && (v->role == ExprRole::Increment || v->role == ExprRole::Decrement) && v->kind == ExprKind::Binary) {
        // Matches old + 1 where old reads this same register. If a copy of that read is still
        // pending, the pending copy becomes r++ and the store itself emits nothing.
        const ExprPtr& old = v->parts[0];
        if (old->role == ExprRole::Register && old->number == static_cast<int64_t>(r) &&
            ReplacePending(st_, old, MakePostfix(v->role == ExprRole::Increment ? "++" : "--", RegisterExpr(ctx_, r))))
            return;
    }
    if (declared) {
        // DeferAssign may hold the assignment to place it later; in that case nothing is emitted
        // here.
        if (DeferAssign(RegisterExpr(ctx_, r), v)) return;
        Stmt s = ExprStmt(MakeAssign(RegisterExpr(ctx_, r), v));
        s.reg = r;
        Emit(std::move(s));
    } else {
        // A value with no known type declares the variable as "*".
        std::string type = v->type.empty() ? "*" : v->type;
        // A typed local that starts as null: its type is the one its other stores coerce to.
        auto coerced = ctx_.coercedTypes.find(r);
        // Example: var s:Sprite = null, with later stores coerced to Sprite. The null literal has
        // no type, so the declaration takes Sprite from coercedTypes instead of "*".
        if (coerced != ctx_.coercedTypes.end() && v->role == ExprRole::Literal && v->text == "null" &&
            !IsValueType(coerced->second))
            type = coerced->second;
        st_.declared[r] = type;
        Stmt s;
        s.kind = StmtKind::Var;
        s.text = ctx_.RegisterName(r);
        s.type = type;
        s.expr = v;
        s.reg = r;
        // A value stored and still used (dup; setlocal) is read back from the register.
        ReplacePending(st_, v, ReadRegister(r));
        Emit(std::move(s));
        return;
    }
    ReplacePending(st_, v, ReadRegister(r));
}

// The traits that give the slots of obj their names: the activation's, the
// script's for its global object, the class's for the class object (by name,
// when one class of the block has it), the instance's for this.
const std::vector<AbcTrait>* Translator::SlotTraits(const ExprPtr& obj) const {
    // The checks go in order: activation, receiver, the global leaf, then a Plain leaf taken as a
    // class name. Other expressions have no known traits.
    const AbcMethod& m = ctx_.method;
    if (obj->role == ExprRole::Activation) return &ctx_.body.traits;
    // A function that belongs to no instance or script gives null for this.
    if (obj->role == ExprRole::This) {
        if (m.owner == MethodOwner::Instance && m.ownerIndex < abc_.instances.size())
            return &abc_.instances[m.ownerIndex].traits;
        if (m.owner == MethodOwner::Script && m.ownerIndex < abc_.scripts.size())
            return &abc_.scripts[m.ownerIndex].traits;
        return nullptr;
    }
    if (obj->kind != ExprKind::Leaf) return nullptr;
    if (obj->role == ExprRole::Implicit && obj->text == "global")
        return ctx_.script < abc_.scripts.size() ? &abc_.scripts[ctx_.script].traits : nullptr;
    if (obj->role != ExprRole::Plain) return nullptr;
    const std::vector<AbcTrait>* found = nullptr;
    // A Plain leaf is matched against every instance name. Its class traits hold the statics, and
    // the loop runs over the indices that both lists have.
    for (size_t c = 0; c < abc_.instances.size() && c < abc_.classes.size(); ++c) {
        if (NameText(abc_, abc_.instances[c].name) != obj->text) continue;
        if (found) return nullptr; // two classes of that name: which one is unknown
        found = &abc_.classes[c].traits;
    }
    return found;
}

// cls["name"] when cls names a class of this block that has no static of
// that name: source that reads the name with a dot binds it to a static of
// the class's own namespace (file-private for a class beside the package),
// which the player then misses; the code looks it up in the public
// namespaces, as a quoted name does (toString, found on the class's
// prototype chain). Null otherwise.
ExprPtr Translator::QuotedIfNotAStatic(const ExprPtr& cls, uint32_t multiname) const {
    // Example: Foo.toString, where Foo is a class of this block with no static named toString,
    // becomes Foo["toString"]. Any static with that name, or a class that cannot be found, gives
    // null, and the caller keeps the dotted form.
    if (cls->kind != ExprKind::Leaf || cls->role != ExprRole::Plain) return nullptr;
    const std::string name = NameText(abc_, multiname);
    if (name.empty() || name == "*" || name == "prototype") return nullptr;
    const std::vector<AbcTrait>* statics = SlotTraits(cls);
    if (!statics) return nullptr;
    for (const AbcTrait& t : *statics)
        if (NameText(abc_, t.name) == name) return nullptr;
    return MakeIndex(cls, MakeString(name));
}

// Slot `slot` of the global object: of the method's script, or of the only
// script that has such a slot when the method's script is unknown.
const AbcTrait* Translator::GlobalSlotTrait(uint32_t slot) const {
    // With no known script, a slot found in two scripts is ambiguous and gives null rather than a
    // guess.
    const uint32_t s = ctx_.script;
    if (s < abc_.scripts.size()) return TraitOfSlot(abc_.scripts[s].traits, slot);
    const AbcTrait* found = nullptr;
    for (const AbcScript& script : abc_.scripts) {
        const AbcTrait* t = TraitOfSlot(script.traits, slot);
        if (t && found) return nullptr;
        if (t) found = t;
    }
    return found;
}

// Compares printed names with every activation trait, slot or not.
bool Translator::ActivationHolds(uint32_t multiname) const {
    const std::string name = NameText(abc_, multiname);
    for (const AbcTrait& t : ctx_.body.traits)
        if (NameText(abc_, t.name) == name) return true;
    return false;
}

// The name of slot `slot` of an activation, a catch scope or another object.
ExprPtr Translator::SlotName(const ExprPtr& obj, uint32_t slot, std::string* type) {
    if (obj->role == ExprRole::Activation) {
        // Activation slots match by explicit id only, without the positional fallback.
        for (const AbcTrait& t : ctx_.body.traits) {
            if (t.slotId == slot && t.IsSlotLike()) {
                if (type) *type = TypeText(abc_, t.index);
                return MakeLeaf(NameText(abc_, t.name));
            }
        }
    }
    if (obj->role == ExprRole::CatchScope) {
        // obj->number is the exception index that NewCatch tagged, and the exception's varName
        // gives the caught variable's name.
        const auto& ex = ctx_.body.exceptions;
        if (obj->number >= 0 && static_cast<size_t>(obj->number) < ex.size())
            return MakeLeaf(NameText(abc_, ex[static_cast<size_t>(obj->number)].varName));
    }
    // The global object skips SlotTraits so that GlobalSlotTrait can also search other scripts
    // when the method's script is unknown.
    const bool global = obj->role == ExprRole::Implicit && obj->text == "global";
    if (const std::vector<AbcTrait>* traits = global ? nullptr : SlotTraits(obj)) {
        // Instance slots the player numbers follow the base class's: known from 1 only on Object.
        bool fromOne = true;
        if (obj->role == ExprRole::This && ctx_.method.owner == MethodOwner::Instance &&
            ctx_.method.ownerIndex < abc_.instances.size()) {
            const uint32_t base = abc_.instances[ctx_.method.ownerIndex].superName;
            // A class with no base, or with Object as its base, has no inherited slots, so
            // positional numbering from 1 holds for it.
            fromOne = base == 0 || QualifiedName(abc_, base) == "Object";
        }
        if (const AbcTrait* t = TraitOfSlot(*traits, slot, fromOne)) {
            if (type && t->IsSlotLike() && t->index != 0) *type = TypeText(abc_, t->index);
            return MakeMember(obj, NameText(abc_, t->name));
        }
    }
    if (global) {
        if (const AbcTrait* t = GlobalSlotTrait(slot)) {
            if (type && t->IsSlotLike() && t->index != 0) *type = TypeText(abc_, t->index);
            return MakeMember(obj, NameText(abc_, t->name));
        }
    }
    // Example: slot 7 of an object with no matching trait prints as obj.slot7.
    return MakeMember(obj, "slot" + std::to_string(slot));
}

// The first store to each activation slot declares it with the slot's type, or "*" when the type
// is unknown. Later stores, and stores to other objects, become assignments unless deferred.
void Translator::WriteSlot(const ExprPtr& obj, uint32_t slot, ExprPtr v) {
    if (obj->role == ExprRole::CatchScope) return; // the handler storing the caught value
    std::string type;
    ExprPtr target = SlotName(obj, slot, &type);
    // declaredSlots is also filled by the SetProperty path, so a local stored first by name and
    // then by slot is declared only once.
    if (obj->role == ExprRole::Activation && !st_.declaredSlots.count(slot)) {
        st_.declaredSlots.insert(slot);
        Stmt s;
        s.kind = StmtKind::Var;
        s.text = PrintExpr(target);
        s.type = type.empty() ? "*" : type;
        s.expr = std::move(v);
        Emit(std::move(s));
        return;
    }
    if (DeferAssign(target, v)) return;
    EmitExpr(MakeAssign(target, std::move(v)));
}

// Returns false only for opcodes this switch does not model; Run then keeps the stack in step
// itself. Control-flow opcodes set exit; the rest only change the stack or emit statements.
bool Translator::Handle(const Instruction& ins, BlockExit& exit) {
    const uint32_t a0 = ins.args[0], a1 = ins.args[1];
    switch (ins.opcode) {
        // These opcodes leave the stack, the scopes and the output unchanged.
        case op::Nop:
        case op::Label:
        case 0x01:
        case 0xEF:
        case 0xF0:
        case 0xF1:
        case 0xF2:
        case 0xF3:
        case op::CheckFilter: return true;
        case op::Throw: {
            Stmt s;
            s.kind = StmtKind::Throw;
            s.expr = Pop();
            Emit(std::move(s));
            exit.kind = BlockExit::Kind::Throw;
            return true;
        }
        case op::GetSuper: {
            // The name is popped first because runtime name parts lie above the receiver on the
            // stack.
            NameRef n = PopName(a0);
            ExprPtr super = SuperOf(Pop(), NameText(abc_, n.multiname));
            // May run a getter: kept as a statement when its value is dropped.
            Push(Tagged(MemberOf(super, n), ExprRole::Call));
            return true;
        }
        case op::SetSuper: {
            ExprPtr v = Pop();
            NameRef n = PopName(a0);
            ExprPtr super = SuperOf(Pop(), NameText(abc_, n.multiname));
            EmitExpr(MakeAssign(MemberOf(super, n), v));
            return true;
        }
        case op::Dxns:
            EmitExpr(MakeAssign(MakeLeaf("default xml namespace"), MakeString(abc_.String(a0))));
            return true;
        case op::DxnsLate: EmitExpr(MakeAssign(MakeLeaf("default xml namespace"), Pop())); return true;
        // Drops a pending temporary, so nothing left in the register is mistaken for a live value.
        case op::Kill: st_.specialRegisters.erase(a0); return true;
        case op::IfNlt:
        case op::IfNle:
        case op::IfNgt:
        case op::IfNge:
        case op::IfEq:
        case op::IfNe:
        case op::IfLt:
        case op::IfLe:
        case op::IfGt:
        case op::IfGe:
        case op::IfStrictEq:
        case op::IfStrictNe: {
            // IfNlt to IfNge map to indices 0 to 3 and are printed negated, because !(a < b) also
            // branches when a comparison with NaN is false. The other opcodes map from index 4.
            // For example, IfLt is IfEq plus 2 and gives index 6, "<", which assumes the opcode
            // values are consecutive as the index formula uses them.
            static const char* kOps[] = {"<", "<=", ">", ">=", "==", "!=", "<", "<=", ">", ">=", "===", "!=="};
            const int index = ins.opcode <= op::IfNge ? ins.opcode - op::IfNlt : ins.opcode - op::IfEq + 4;
            ExprPtr cmp = Binary(kOps[index], "Boolean");
            exit.value = ins.opcode <= op::IfNge ? MakeUnary("!", cmp, "Boolean") : cmp;
            exit.kind = BlockExit::Kind::Cond;
            return true;
        }
        case op::IfTrue:
        case op::IfFalse: {
            ExprPtr v = Pop();
            // dup; iftrue leaves a copy that the && / || shape pops unused.
            if (!st_.stack.empty() && SameValue(st_.stack.back(), v))
                st_.stack.back() = MarkedEvaluated(st_.stack.back());
            exit.value = ins.opcode == op::IfTrue ? v : Negate(v);
            exit.kind = BlockExit::Kind::Cond;
            return true;
        }
        case op::Jump: exit.kind = BlockExit::Kind::Jump; return true;
        // The popped value is the case index; Run fills the targets from the block's successors.
        case op::LookupSwitch:
            exit.value = Pop();
            exit.kind = BlockExit::Kind::Switch;
            return true;
        case op::PushWith: {
            ExprPtr object = Pop();
            st_.scopes.push_back(object);
            // Not a with statement: some compilers push the activation this way, and an
            // empty object holds the name of a named function expression.
            if (object->role == ExprRole::Activation || IsFunctionNameScope(object)) return true;
            // Stores the scope depth at which this with opened, so PopScope closes the with only
            // when it pops that same scope.
            st_.withScopes.push_back(st_.scopes.size());
            Stmt s;
            s.kind = StmtKind::With;
            s.text = kWithOpens;
            s.expr = std::move(object);
            Emit(std::move(s));
            return true;
        }
        case op::PushScope: st_.scopes.push_back(Pop()); return true;
        case op::PopScope:
            if (!st_.withScopes.empty() && st_.withScopes.back() == st_.scopes.size()) {
                st_.withScopes.pop_back();
                Stmt s;
                s.kind = StmtKind::WithEnd;
                Emit(std::move(s));
            }
            if (!st_.scopes.empty()) st_.scopes.pop_back();
            return true;
        case op::NextName:
        case op::NextValue: {
            ExprPtr idx = Pop();
            ExprPtr obj = Pop();
            const bool name = ins.opcode == op::NextName;
            // The roles let the structuring step recognise for-in and for-each loops.
            Push(Tagged(MakeCall(MakeLeaf(name ? "nextname" : "nextvalue"), {obj, idx}),
                        name ? ExprRole::NextName : ExprRole::NextValue));
            return true;
        }
        case op::HasNext: {
            ExprPtr idx = Pop();
            ExprPtr obj = Pop();
            Push(MakeCall(MakeLeaf("hasnext"), {obj, idx}));
            return true;
        }
        case op::HasNext2:
            // The two register numbers go into number and number2, so a loop can later be tied to
            // its object and index registers.
            Push(Tagged(MakeCall(MakeLeaf("hasnext2"), {ReadRegister(a0), ReadRegister(a1)}), ExprRole::HasNext, a0,
                        a1));
            return true;
        case op::PushNull: Push(MakeLeaf("null", {}, ExprRole::Literal)); return true;
        case op::PushUndefined: Push(MakeLeaf("undefined", {}, ExprRole::Literal)); return true;
        // Narrowed to int8_t, so an operand byte above 127 becomes negative, for example 255
        // becomes -1.
        case op::PushByte: Push(MakeInt(static_cast<int8_t>(ins.Signed(0)), "int")); return true;
        case op::PushShort: {
            // Operands up to 0xFFFF are read as 16-bit signed, so 0xFFFE gives -2; larger operands
            // are read as 32-bit signed.
            int64_t v = a0 <= 0xFFFF ? static_cast<int16_t>(a0) : static_cast<int32_t>(a0);
            Push(MakeInt(v, "int"));
            return true;
        }
        case op::PushTrue: Push(MakeLeaf("true", "Boolean", ExprRole::Literal)); return true;
        case op::PushFalse: Push(MakeLeaf("false", "Boolean", ExprRole::Literal)); return true;
        case op::PushNaN: Push(MakeNumber(std::numeric_limits<double>::quiet_NaN())); return true;
        case op::Pop: {
            ExprPtr v = Pop();
            // Dropping a value must not lose its effect. An effectful value that was not evaluated
            // and not placed elsewhere (placed is keyed by origin) becomes an expression
            // statement.
            if (HasEffect(v) && !v->evaluated && !st_.placed.count(v->origin)) EmitExpr(v);
            return true;
        }
        case op::Dup: {
            ExprPtr v = Pop();
            // Both copies share one evaluation, so an effect such as a call is not run twice.
            if (HasEffect(v) && !v->evaluated) MarkShared(v);
            Push(v);
            Push(v);
            return true;
        }
        case op::Swap: {
            ExprPtr x = Pop();
            ExprPtr y = Pop();
            Push(x);
            Push(y);
            return true;
        }
        case op::PushString: Push(MakeString(abc_.String(a0))); return true;
        case op::PushInt: Push(MakeInt(abc_.Int(a0), "int")); return true;
        case op::PushUInt: Push(MakeInt(abc_.UInt(a0), "uint")); return true;
        case op::PushDouble: Push(MakeNumber(abc_.Double(a0))); return true;
        case op::PushNamespace: {
            // A namespace value: by its declared name where source has one.
            const std::string& uri = abc_.String(abc_.Namespace(a0).name);
            const NamespaceDecl decl = DeclaredNamespace(abc_, uri);
            // A namespace with no declared name is written as new Namespace("uri").
            Push(decl.name.empty() ? MakeNew(MakeLeaf("Namespace"), {MakeString(uri)})
                                   : MakeLeaf(decl.name, "Namespace"));
            return true;
        }
        case op::Li8:
        case op::Li16:
        case op::Li32:
        case op::Lf32:
        case op::Lf64:
        case op::Sxi1:
        case op::Sxi8:
        case op::Sxi16: {
            ExprPtr v = Pop();
            // Memory loads print as calls named after the instruction, taking the address.
            Push(MakeCall(MakeLeaf(ins.info->name), {v}));
            return true;
        }
        case op::Si8:
        case op::Si16:
        case op::Si32:
        case op::Sf32:
        case op::Sf64: {
            ExprPtr addr = Pop();
            // The value lies below the address on the stack; the statement prints as name(value,
            // address).
            ExprPtr v = Pop();
            EmitExpr(MakeCall(MakeLeaf(ins.info->name), {v, addr}));
            return true;
        }
        case op::NewFunction:
            Push(ctx_.nestedFunction ? ctx_.nestedFunction(a0) : MakeLeaf("function () {}"));
            return true;
        case op::Call: {
            std::vector<ExprPtr> args = PopArgs(a0);
            // The receiver only becomes this inside the callee; the printed call shows just the
            // function expression.
            Pop(); // the receiver (this inside the callee)
            ExprPtr fn = Pop();
            Push(MakeCall(fn, std::move(args)));
            return true;
        }
        case op::Construct: {
            std::vector<ExprPtr> args = PopArgs(a0);
            ExprPtr type = Pop();
            // XmlLiteralOf can turn a construct of XML from its arguments into a literal; without
            // one, it stays new Type(args).
            ExprPtr literal = XmlLiteralOf(type, args);
            Push(literal ? literal : MakeNew(type, std::move(args)));
            return true;
        }
        case op::CallMethod:
        case op::CallStatic: {
            std::vector<ExprPtr> args = PopArgs(a1);
            ExprPtr recv = Pop();
            // The call is by method index, so there is no name; the printed member carries a note
            // and the index.
            std::string name = NoSourceNote("a method called by its index") +
                               (ins.opcode == op::CallMethod ? "method_" : "function_") + std::to_string(a0);
            Push(MakeCall(MakeMember(recv, name), std::move(args)));
            return true;
        }
        case op::CallSuper:
        case op::CallSuperVoid: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            ExprPtr call = MakeCall(MemberOf(SuperOf(Pop(), NameText(abc_, n.multiname)), n), std::move(args));
            if (ins.opcode == op::CallSuperVoid) EmitExpr(call);
            else Push(call);
            return true;
        }
        case op::CallProperty:
        case op::CallPropLex:
        case op::CallPropVoid: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            ExprPtr call = MakeCall(MemberOf(obj, n), std::move(args));
            if (ins.opcode == op::CallPropVoid) EmitExpr(call);
            else Push(call);
            return true;
        }
        case op::ReturnVoid:
            // Any pending effects are written before the return so that they still come before it.
            EmitLeftOverEffects();
            EmitReturn(nullptr);
            exit.kind = BlockExit::Kind::Return;
            return true;
        case op::ReturnValue:
            EmitReturn(Pop());
            exit.kind = BlockExit::Kind::Return;
            return true;
        case op::ConstructSuper: {
            std::vector<ExprPtr> args = PopArgs(a0);
            EmitExpr(MakeCall(SuperOf(Pop()), std::move(args)));
            return true;
        }
        case op::ConstructProp: {
            std::vector<ExprPtr> args = PopArgs(a1);
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            ExprPtr type = MemberOf(obj, n);
            ExprPtr literal = XmlLiteralOf(type, args);
            Push(literal ? literal : MakeNew(type, std::move(args)));
            return true;
        }
        case op::ApplyType: {
            std::vector<ExprPtr> params = PopArgs(a0);
            // The any type is pushed as null: Vector.<*>.
            for (ExprPtr& p : params)
                if (p->kind == ExprKind::Leaf && p->role == ExprRole::Literal && p->text == "null") p = MakeLeaf("*");
            ExprPtr base = Pop();
            Push(MakeTypeApply(base, std::move(params)));
            return true;
        }
        case op::NewObject: {
            // Each property is a name and a value, so a0=3 pops 6 parts. Counts above 1<<29 ask
            // for 1<<30 parts, which keeps a0 * 2 within uint32_t.
            std::vector<ExprPtr> parts = PopArgs(a0 > (1u << 29) ? (1u << 30) : a0 * 2);
            Push(MakeObject(std::move(parts)));
            return true;
        }
        case op::NewArray: Push(MakeArray(PopArgs(a0))); return true;
        case op::NewActivation: Push(MakeLeaf("activation", {}, ExprRole::Activation)); return true;
        case op::NewClass: {
            // Drops the base class value. The class is printed by its instance name, or as "Class"
            // for an index out of range.
            Pop();
            const AbcInstance* inst = a0 < abc_.instances.size() ? &abc_.instances[a0] : nullptr;
            std::string name = inst ? NameText(abc_, inst->name) : "Class";
            // Compiled code defines a class among the global object and its base classes only.
            for (const ExprPtr& scope : st_.scopes)
                if (scope->kind != ExprKind::Leaf && scope->kind != ExprKind::Member) {
                    name += " " + NoSourceNote("defined with " + PrintExpr(scope) + " among its scopes");
                    break;
                }
            Push(MakeLeaf(name));
            return true;
        }
        case op::GetDescendants: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MemberOf(obj, n, MemberStyle::Descendants));
            return true;
        }
        case op::NewCatch:
            // Compiled code makes the scope in its handler; one made elsewhere is no catch of the source.
            if (a0 < ctx_.body.exceptions.size() && ins.offset < ctx_.body.exceptions[a0].target)
                Push(MakeLeaf("catch " + NoSourceNote("the scope of a catch made outside its handler")));
            else Push(Tagged(MakeLeaf("catch"), ExprRole::CatchScope, a0));
            return true;
        case op::FindPropStrict:
        case op::FindProperty:
        case op::FindDef: {
            // FindDef has no runtime name parts to pop. The Implicit leaf is what SuperOf and the
            // SetProperty path look for.
            if (ins.opcode != op::FindDef) PopName(a0);
            Push(MakeLeaf(NameText(abc_, a0), {}, ExprRole::Implicit));
            return true;
        }
        case op::GetLex: {
            Push(MakeLeaf(ScopeNameText(a0)));
            return true;
        }
        case op::SetProperty:
        case op::InitProperty: {
            ExprPtr v = Pop();
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            // function name(...) {...} as an expression: the name is stored in a scope of its own.
            if (IsFunctionNameScope(obj) && v->role == ExprRole::Function && !n.runtimeName &&
                v->text.rfind("function ", 0) == 0 &&
                ReplacePending(st_, v, NamedFunction(v, NameText(abc_, n.multiname))))
                return true;
            ExprPtr target = MemberOf(obj, n);
            // o.x++ whose old value is still wanted.
            if ((v->role == ExprRole::Increment || v->role == ExprRole::Decrement) && v->kind == ExprKind::Binary &&
                PrintExpr(v->parts[0]) == PrintExpr(target) &&
                ReplacePending(st_, v->parts[0], MakePostfix(v->role == ExprRole::Increment ? "++" : "--", target)))
                return true;
            // A closure-captured local stored by name through its scope: its
            // first store declares it.
            if (obj->role == ExprRole::Implicit && !n.runtimeName) {
                const std::string name = NameText(abc_, n.multiname);
                for (const AbcTrait& t : ctx_.body.traits) {
                    if (!t.IsSlotLike() || NameText(abc_, t.name) != name) continue;
                    if (st_.declaredSlots.count(t.slotId)) break;
                    WriteSlot(MakeLeaf("activation", {}, ExprRole::Activation), t.slotId, v);
                    return true;
                }
            }
            if (DeferAssign(target, v)) return true;
            EmitExpr(MakeAssign(target, v));
            return true;
        }
        case op::GetLocal: Push(ReadLocal(a0)); return true;
        case op::SetLocal: WriteRegister(a0, Pop()); return true;
        case op::GetGlobalScope: Push(MakeLeaf("global", {}, ExprRole::Implicit)); return true;
        case op::GetScopeObject:
            // An index past the scopes known in this method gives an Implicit "scope" leaf.
            if (a0 < st_.scopes.size()) Push(st_.scopes[a0]);
            else Push(MakeLeaf("scope", {}, ExprRole::Implicit));
            return true;
        case op::GetOuterScope: {
            // The outermost scope of every method is its script's global object; a
            // class's methods see the classes its script pushed, then the class itself.
            const bool classMethod =
                ctx_.method.owner == MethodOwner::Instance || ctx_.method.owner == MethodOwner::Class;
            const std::vector<OuterScope> chain =
                classMethod && a0 > 0 ? ClassOuterScopes(abc_, ctx_.method.ownerIndex) : std::vector<OuterScope>();
            if (a0 < chain.size() && chain[a0].kind == OuterScope::Kind::Named)
                Push(MakeLeaf(NameText(abc_, chain[a0].multiname)));
            else Push(MakeLeaf(a0 == 0 ? "global" : "outer", {}, ExprRole::Implicit));
            return true;
        }
        case op::GetProperty: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MemberOf(obj, n));
            return true;
        }
        case op::DeleteProperty: {
            NameRef n = PopName(a0);
            ExprPtr obj = Pop();
            Push(MakeUnary("delete ", MemberOf(obj, n), "Boolean"));
            return true;
        }
        case op::GetSlot: {
            ExprPtr obj = Pop();
            std::string type;
            ExprPtr v = SlotName(obj, a0, &type);
            // A slot with a declared type gives its value that type, which later stages use, for
            // example through coercedTypes.
            Push(type.empty() ? v : Retyped(v, type));
            return true;
        }
        case op::SetSlot: {
            ExprPtr v = Pop();
            ExprPtr obj = Pop();
            WriteSlot(obj, a0, v);
            return true;
        }
        case op::GetGlobalSlot:
        case op::SetGlobalSlot: {
            const AbcTrait* t = GlobalSlotTrait(a0);
            ExprPtr slot = MakeLeaf(t ? NameText(abc_, t->name) : "slot" + std::to_string(a0));
            // A global slot is printed by its bare trait name, or as "slotN" when no trait
            // matches.
            if (ins.opcode == op::SetGlobalSlot) EmitExpr(MakeAssign(slot, Pop()));
            else if (t && t->IsSlotLike() && t->index) Push(Retyped(slot, TypeText(abc_, t->index)));
            else Push(slot);
            return true;
        }
        case op::ConvertS:
        // Each conversion only changes the static type of the expression; nothing is printed for
        // it.
        case op::CoerceS: Push(Retyped(Pop(), "String")); return true;
        case op::ConvertI:
        case op::CoerceI: Push(Retyped(Pop(), "int")); return true;
        case op::ConvertU:
        case op::CoerceU: Push(Retyped(Pop(), "uint")); return true;
        case op::ConvertD:
        case op::CoerceD: Push(Retyped(Pop(), "Number")); return true;
        case op::ConvertB:
        case op::CoerceB: Push(Retyped(Pop(), "Boolean")); return true;
        case op::ConvertO:
        case op::CoerceO: Push(Retyped(Pop(), "Object")); return true;
        case op::CoerceA: Push(Retyped(Pop(), "*")); return true;
        case op::Coerce: Push(Retyped(Pop(), TypeText(abc_, a0))); return true;
        case op::EscXElem: Push(EscapedForXml(Pop(), false)); return true;
        case op::EscXAttr: Push(EscapedForXml(Pop(), true)); return true;
        case op::AsType: Push(MakeBinary("as", Pop(), MakeLeaf(TypeText(abc_, a0)), TypeText(abc_, a0))); return true;
        case op::AsTypeLate: Push(Binary("as", {})); return true;
        case op::IsType: Push(MakeBinary("is", Pop(), MakeLeaf(TypeText(abc_, a0)), "Boolean")); return true;
        case op::IsTypeLate: Push(Binary("is", "Boolean")); return true;
        case op::InstanceOf: Push(Binary("instanceof", "Boolean")); return true;
        case op::In: Push(Binary("in", "Boolean")); return true;
        case op::Negate: Push(MakeUnary("-", Pop(), "Number")); return true;
        case op::NegateI: Push(MakeUnary("-", Pop(), "int")); return true;
        case op::Increment:
        case op::IncrementI:
            // The Increment and Decrement roles let WriteRegister and SetProperty turn old + 1
            // back into a postfix step. Increment is typed Number and IncrementI is typed int.
            Push(MakeBinary("+", Pop(), MakeInt(1, "int"), ins.opcode == op::Increment ? "Number" : "int",
                            ExprRole::Increment));
            return true;
        case op::Decrement:
        case op::DecrementI:
            Push(MakeBinary("-", Pop(), MakeInt(1, "int"), ins.opcode == op::Decrement ? "Number" : "int",
                            ExprRole::Decrement));
            return true;
        case op::IncLocal:
        case op::IncLocalI: StepRegister(a0, "++"); return true;
        case op::DecLocal:
        case op::DecLocalI: StepRegister(a0, "--"); return true;
        case op::TypeOf: Push(MakeUnary("typeof ", Pop(), "String")); return true;
        case op::Not: Push(Negate(Pop())); return true;
        case op::BitNot: Push(MakeUnary("~", Pop(), "int")); return true;
        case op::Add: {
            ExprPtr r = Pop();
            ExprPtr l = Pop();
            // The result has a type only when both sides have the same type. int + int is typed
            // Number, because the sum can leave the int range; String + String is String; mixed
            // operands give no type.
            std::string type = l->type == r->type && (l->type == "int" || l->type == "Number" || l->type == "String")
                                   ? (l->type == "int" ? "Number" : l->type)
                                   : std::string();
            Push(MakeBinary("+", l, r, type));
            return true;
        }
        case op::AddI: Push(Binary("+", "int")); return true;
        case op::Subtract: Push(Binary("-", "Number")); return true;
        case op::SubtractI: Push(Binary("-", "int")); return true;
        case op::Multiply: Push(Binary("*", "Number")); return true;
        case op::MultiplyI: Push(Binary("*", "int")); return true;
        case op::Divide: Push(Binary("/", "Number")); return true;
        case op::Modulo: Push(Binary("%", "Number")); return true;
        case op::LShift: Push(Binary("<<", "int")); return true;
        case op::RShift: Push(Binary(">>", "int")); return true;
        case op::URShift: Push(Binary(">>>", "uint")); return true;
        case op::BitAnd: Push(Binary("&", "int")); return true;
        case op::BitOr: Push(Binary("|", "int")); return true;
        case op::BitXor: Push(Binary("^", "int")); return true;
        case op::Equals: Push(Binary("==", "Boolean")); return true;
        case op::StrictEquals: Push(Binary("===", "Boolean")); return true;
        case op::LessThan: Push(Binary("<", "Boolean")); return true;
        case op::LessEquals: Push(Binary("<=", "Boolean")); return true;
        case op::GreaterThan: Push(Binary(">", "Boolean")); return true;
        case op::GreaterEquals: Push(Binary(">=", "Boolean")); return true;
        default:
            // GetLocal0 to GetLocal3 and SetLocal0 to SetLocal3 take their register number from
            // the distance to the first opcode of their group.
            if (ins.opcode >= op::GetLocal0 && ins.opcode <= op::GetLocal3) {
                Push(ReadLocal(ins.opcode - op::GetLocal0));
                return true;
            }
            if (ins.opcode >= op::SetLocal0 && ins.opcode <= op::SetLocal3) {
                WriteRegister(ins.opcode - op::SetLocal0, Pop());
                return true;
            }
            return false;
    }
}

// Translates one block, then fills in the exit's targets from the block's successors. at_ and end_
// track the position for helpers such as ReadsAhead and StoredAgainBeforeRead.
BlockExit Translator::Run(int block) {
    const FlowBlock& fb = ctx_.graph.blocks[static_cast<size_t>(block)];
    BlockExit exit;
    end_ = fb.end;
    for (uint32_t i = fb.first; i < fb.end; ++i) {
        at_ = i;
        const Instruction& ins = ctx_.graph.code[i];
        ++ctx_.steps;
        const size_t before = st_.stack.size();
        const StackEffect se = StackEffectOf(ins, abc_);
        if (!Handle(ins, exit)) {
            // Not modelled: keep the stack in step and say so where it happened.
            std::vector<ExprPtr> args = PopArgs(static_cast<uint32_t>(std::max(0, se.pops)));
            for (int k = 0; k < se.pushes; ++k) Push(MakeCall(MakeLeaf(ins.info->name), args));
            if (se.pushes == 0) Emit(CommentStmt(std::string("unsupported instruction ") + ins.info->name));
            ctx_.Problem(std::string("unsupported instruction ") + ins.info->name);
        }
        // The stack size expected from the instruction table is before - pops, clamped at 0, plus
        // pushes. For example, before=1, pops=2 and pushes=1 give 1.
        const size_t expected = static_cast<size_t>(std::max<long long>(0, static_cast<long long>(before) - se.pops)) +
                                static_cast<size_t>(std::max(0, se.pushes));
        if (st_.stack.size() != expected) {
            // The stack never falls out of step with the instruction table.
            while (st_.stack.size() > expected) st_.stack.pop_back();
            while (st_.stack.size() < expected) st_.stack.push_back(MakeLeaf("undefined"));
            ctx_.Problem(std::string("stack effect mismatch at ") + ins.info->name);
        }
    }
    // What leaves the block is evaluated here, before the branch.
    at_ = fb.end;
    // Deferred assignments are placed before the branch, and the exit value is settled, so the
    // condition sees the stores made earlier in the block.
    FlushDeferred(exit.value, true);
    if (exit.value) exit.value = Settle(exit.value, nullptr);
    if (!st_.placed.empty())
        for (ExprPtr& e : st_.stack) e = Rewrite(e, nullptr, nullptr, nullptr, 0);
    const std::vector<int>& succ = fb.succ;
    switch (exit.kind) {
        case BlockExit::Kind::Cond:
            // In a conditional exit the first successor is the taken branch and the second is the
            // fall-through; either is -1 when missing.
            exit.taken = !succ.empty() ? succ[0] : -1;
            exit.fall = succ.size() > 1 ? succ[1] : -1;
            break;
        case BlockExit::Kind::Switch: exit.targets = succ; break;
        case BlockExit::Kind::Return:
        case BlockExit::Kind::Throw: break;
        default:
            if (succ.empty()) {
                // A block with no successors and no explicit exit ends the method as a return.
                exit.kind = BlockExit::Kind::Return; // fell off the end of the code
            } else {
                exit.taken = succ[0];
            }
    }
    return exit;
}

// Register expressions are tagged with their number, which the postfix check in WriteRegister
// compares. In static methods, register 0 is the class name as a Plain leaf, so SlotTraits finds
// the class's statics through it.
ExprPtr RegisterExpr(const BodyContext& ctx, uint32_t r) {
    if (r == 0) {
        // In static code the receiver is the class object itself.
        const AbcMethod& m = ctx.method;
        if (m.owner == MethodOwner::Class && m.ownerIndex < ctx.abc.instances.size())
            return Tagged(MakeLeaf(NameText(ctx.abc, ctx.abc.instances[m.ownerIndex].name)), ExprRole::Plain, 0);
        return Tagged(MakeLeaf("this", {}, ExprRole::This), ExprRole::This, 0);
    }
    std::string type = ctx.RegisterType(r);
    return Tagged(MakeLeaf(ctx.RegisterName(r), type), ExprRole::Register, r);
}

// The Translator lives only for this call; everything that carries over to other blocks is in
// state and out.
BlockExit TranslateBlock(BodyContext& ctx, int block, SimState& state, StmtList& out) {
    Translator t(ctx, state, out);
    return t.Run(block);
}

} // namespace tarnel::as3

#include "engine/as3/field_initialisers.h"

#include "engine/as3/abc_names.h"

namespace tarnel::as3 {
namespace {

constexpr int kMaxWalk = 200;

// Whether the value reads something only the method has: a register, this, super, its activation.
bool ReadsMethodState(const ExprPtr& e, int depth = 0) {
    if (!e) return false;
    if (depth > kMaxWalk) return true;
    switch (e->role) {
        case ExprRole::Register:
        case ExprRole::This:
        case ExprRole::Super:
        case ExprRole::Activation:
        case ExprRole::CatchScope: return true;
        default: break;
    }
    for (const ExprPtr& p : e->parts)
        if (ReadsMethodState(p, depth + 1)) return true;
    return false;
}

class Taker {
public:
    // owner: whose initialiser it is (class: static, instance: constructor, script).
    Taker(const AbcBlock& abc, const std::vector<AbcTrait>& traits, std::string className, MethodOwner owner)
        : abc_(abc), traits_(traits), className_(std::move(className)), owner_(owner) {}

    // The declaration a statement stores into, or nullptr.
    const AbcTrait* FieldStored(const Stmt& s) const {
        if (s.kind != StmtKind::Expression || !s.expr || s.expr->kind != ExprKind::Assign || s.expr->text != "=")
            return nullptr;
        const ExprPtr& target = s.expr->parts[0];
        if (target->kind != ExprKind::Member || target->style != MemberStyle::Dot) return nullptr;
        const Expr& object = *target->parts[0];
        const bool found = object.kind == ExprKind::Leaf && object.role == ExprRole::Implicit;
        bool own = false;
        switch (owner_) {
            case MethodOwner::Class:
                own = found ||
                      (object.kind == ExprKind::Leaf && object.role == ExprRole::Plain && object.text == className_);
                break;
            case MethodOwner::Instance: own = found || object.role == ExprRole::This; break;
            default: own = found || object.role == ExprRole::This; break;
        }
        if (!own || ReadsMethodState(s.expr->parts[1])) return nullptr;
        for (const AbcTrait& t : traits_)
            if (t.IsSlotLike() && !t.hasValue && NamesTrait(target->text, t)) return &t;
        return nullptr;
    }

    // A constant the static or script initialiser stores again with the value
    // its declaration already has: the declaration says it, and a second store
    // would not compile (or would write a read-only property when run).
    bool RestatesConstant(const Stmt& s, int depth) const {
        if ((owner_ != MethodOwner::Class && owner_ != MethodOwner::Script) || s.kind != StmtKind::Expression ||
            !s.expr || s.expr->kind != ExprKind::Assign || s.expr->text != "=")
            return false;
        const ExprPtr& target = s.expr->parts[0];
        if (target->kind != ExprKind::Member || target->style != MemberStyle::Dot) return false;
        const Expr& object = *target->parts[0];
        const bool own = (object.kind == ExprKind::Leaf && object.role == ExprRole::Implicit) ||
                         (object.kind == ExprKind::Leaf && object.role == ExprRole::Plain && object.text == className_);
        if (!own) return false;
        const std::string value = PrintExpr(s.expr->parts[1], depth);
        for (const AbcTrait& t : traits_)
            if (t.Type() == trait_type::Const && t.hasValue && NamesTrait(target->text, t))
                return ValueText(abc_, t.value) == value;
        return false;
    }

    // A member text names the trait: its plain name, or "ns::name" for a trait
    // of a user namespace (as member accesses print those).
    bool NamesTrait(const std::string& text, const AbcTrait& t) const {
        const std::string name = NameText(abc_, t.name);
        if (text == name) return true;
        const AbcMultiname& m = abc_.Multiname(t.name);
        if (!m.IsQName() || abc_.Namespace(m.ns).kind != ns_kind::Namespace) return false;
        const size_t sep = text.rfind("::");
        return sep != std::string::npos && sep > 0 && text.compare(sep + 2, std::string::npos, name) == 0;
    }

    // The script initialiser's "Name = Name;" that stores a class it made in its class trait.
    bool IsClassSetUp(const Stmt& s) const {
        if (owner_ != MethodOwner::Script || s.kind != StmtKind::Expression || !s.expr ||
            s.expr->kind != ExprKind::Assign || s.expr->text != "=")
            return false;
        const ExprPtr& target = s.expr->parts[0];
        const ExprPtr& value = s.expr->parts[1];
        if (target->kind != ExprKind::Member || value->kind != ExprKind::Leaf || value->text != target->text)
            return false;
        for (const AbcTrait& t : traits_)
            if (t.Type() == trait_type::Class && NameText(abc_, t.name) == target->text) return true;
        return false;
    }

private:
    const AbcBlock& abc_;
    const std::vector<AbcTrait>& traits_;
    std::string className_;
    MethodOwner owner_;
};

} // namespace

void TakeFieldInitialisers(const AbcBlock& abc, const AbcMethod& method, StmtList& statements, int depth,
                           std::map<std::string, std::string>& values) {
    const bool isStatic = method.owner == MethodOwner::Class;
    const std::vector<AbcTrait>* traits = nullptr;
    std::string className;
    if (method.owner == MethodOwner::Script) {
        if (method.ownerIndex >= abc.scripts.size()) return;
        traits = &abc.scripts[method.ownerIndex].traits;
    } else {
        if ((!isStatic && method.owner != MethodOwner::Instance) || method.ownerIndex >= abc.instances.size() ||
            method.ownerIndex >= abc.classes.size())
            return;
        traits = isStatic ? &abc.classes[method.ownerIndex].traits : &abc.instances[method.ownerIndex].traits;
        className = NameText(abc, abc.instances[method.ownerIndex].name);
    }
    const Taker taker(abc, *traits, className, method.owner);
    StmtList kept;
    bool leading = true;
    for (Stmt& s : statements) {
        if (taker.IsClassSetUp(s) || taker.RestatesConstant(s, depth)) continue;
        const AbcTrait* field = leading ? taker.FieldStored(s) : nullptr;
        // A constant stored later in the static initialiser still belongs in its declaration.
        if (!field && isStatic) {
            field = taker.FieldStored(s);
            if (field && field->Type() != trait_type::Const) field = nullptr;
        }
        const std::string name = field ? NameText(abc, field->name) : std::string();
        if (field && !values.count(name)) {
            values[name] = PrintExpr(s.expr->parts[1], depth);
            continue;
        }
        // The initialiser's own code starts at its first other statement (super() in a constructor).
        leading = false;
        kept.push_back(std::move(s));
    }
    statements = std::move(kept);
}

} // namespace tarnel::as3

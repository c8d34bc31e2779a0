/*
 * Finds the guarded class blocks among a script's top-level statements and rebuilds each as a
 * class or interface statement. RestoreClasses takes every `if (!path) {...}` that is not a
 * package maker and gives its body to a ClassReader. The reader keeps the block only if every
 * statement matches one of its patterns and a constructor was found; any mismatch leaves the block
 * unchanged. Build then writes the header and the members the reader collected. A second pass
 * drops the package makers whose path is a prefix of a restored class, and the path helpers strip
 * `_global.` so names from different patterns compare equal.
 */
#include "engine/as2/class_source.h"

#include <set>
#include <string_view>
#include <utility>

#include "engine/as2/value_text.h"

namespace tarnel::as2 {
namespace {

constexpr std::string_view kGlobal = "_global.";

// The dotted path of a name or a chain of named members ("_global.a.B"), or "".
std::string PathOf(const Expr& e, int depth = 0) {
    // Chains deeper than 32 levels give "".
    if (depth > 32) return {};
    if (e.kind == ExprKind::Name) return e.text;
    if (e.kind == ExprKind::String && depth == 0) return {};
    // A member counts only when its name is an identifier string constant: _global.a["B"] gives
    // "_global.a.B".
    if (e.kind == ExprKind::Member && e.args[1]->kind == ExprKind::String && IsIdentifier(e.args[1]->text)) {
        std::string head = PathOf(*e.args[0], depth + 1);
        if (!head.empty()) return head + "." + e.args[1]->text;
    }
    return {};
}

// A class or package path without the _global. it is stored under.
std::string ClassPath(const Expr& e) {
    std::string p = PathOf(e);
    // rfind(..., 0) tests for a prefix: "_global.a.B" becomes "a.B".
    if (p.rfind(kGlobal, 0) == 0) p.erase(0, kGlobal.size());
    // Bare _global, this and super are not class paths.
    if (p == "_global" || p == "this" || p == "super") return {};
    return p;
}

// A constructor named in new: a name pushed as one string, or a path.
std::string CalleePath(const Expr& e) {
    // A string callee is taken as written, minus any _global. prefix.
    if (e.kind == ExprKind::String) {
        std::string p = e.text;
        if (p.rfind(kGlobal, 0) == 0) p.erase(0, kGlobal.size());
        return p;
    }
    return ClassPath(e);
}

bool IsMember(const Expr& e, std::string_view name) {
    return e.kind == ExprKind::Member && e.args[1]->kind == ExprKind::String && e.args[1]->text == name;
}

// A one-line statement ending in ";" with no prefix or only "var ".
bool PlainLine(const Stmt& s) {
    return !s.isBlock && s.kind == StmtKind::Plain && s.head.expr && s.head.suffix == ";" &&
           (s.head.prefix.empty() || s.head.prefix == "var ");
}

// if (!path) { ... } without an else: the guard of a class or a package.
bool GuardPath(const Stmt& s, std::string& path) {
    // An if with an else part, or one that is not a block, is not a guard.
    if (s.kind != StmtKind::If || !s.isBlock || !s.more.empty() || !s.head.expr) return false;
    const Expr& c = *s.head.expr;
    if (c.kind != ExprKind::Unary || c.text != "!") return false;
    path = ClassPath(*c.args[0]);
    return !path.empty();
}

// if (!_global.a) { _global.a = new Object(); }
bool PackageMaker(const Stmt& s, std::string& path) {
    // The guard's body must be exactly one assignment of new Object() or {} to the guarded path.
    if (!GuardPath(s, path) || s.body.size() != 1 || !PlainLine(s.body[0])) return false;
    const Expr& e = *s.body[0].head.expr;
    if (e.kind != ExprKind::Assign || e.text != "=" || ClassPath(*e.args[0]) != path) return false;
    const Expr& v = *e.args[1];
    return (v.kind == ExprKind::New && v.args.size() == 1 && CalleePath(*v.args[0]) == "Object") ||
           (v.kind == ExprKind::ObjectLiteral && v.args.empty());
}

bool UsesRegister(const Expr& e, const std::set<uint8_t>& regs, int depth = 0) {
    // Both reading and storing the register count as a use.
    if ((e.kind == ExprKind::Register || e.kind == ExprKind::StoreRegister) && regs.count(e.reg)) return true;
    // Does not descend into function expressions, and stops below depth 64.
    if (depth > 64 || e.kind == ExprKind::Function) return false;
    for (const ExprPtr& a : e.args) {
        if (UsesRegister(*a, regs, depth + 1)) return true;
    }
    return false;
}

// "a.B" gives "B", the constructor's name inside the class.
std::string LastPart(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

Stmt FunctionMember(std::string head, const FunctionBody& f, StmtList body) {
    head += '(';
    // Parameters are joined as (x, y).
    for (size_t k = 0; k < f.parameters.size(); ++k) head += (k ? ", " : "") + f.parameters[k];
    head += ") {";
    Stmt s;
    s.kind = StmtKind::Other;
    s.isBlock = true;
    s.head = {std::move(head), nullptr, ""};
    s.body = std::move(body);
    s.close = {"}", nullptr, ""};
    s.depth = StatementDepth(s);
    return s;
}

Stmt VarMember(const char* prefix, const std::string& name, const ExprPtr& value) {
    Stmt s;
    s.head = {prefix, NodeExpr(ExprKind::Assign, "=", {NameExpr(name), value}), ";"};
    s.depth = StatementDepth(s);
    return s;
}

// The parts of one class block as they are read.
class ClassReader {
public:
    // name is the guard's path without _global.
    explicit ClassReader(std::string name) : name_(std::move(name)) {}

    bool Read(const StmtList& body) {
        for (const Stmt& s : body) {
            std::string package;
            // Package makers inside the block are skipped when they make a package of this class:
            // for class a.b.C, both "a" and "a.b" match.
            if (PackageMaker(s, package) && name_.rfind(package + ".", 0) == 0) continue;
            // Any other statement that does not fit a pattern rejects the whole block.
            if (!PlainLine(s) || !Line(*s.head.expr, s.head.prefix == "var ")) return false;
        }
        // A block without a constructor assignment is not a class.
        return ctor_ != nullptr;
    }

    Stmt Build() const {
        // An interface has no prototype use, no members and an empty constructor without
        // parameters; extends and implements relations may still appear.
        const bool isInterface = protoRegs_.empty() && !prototypeSeen_ && vars_.empty() && functions_.empty() &&
                                 ctor_->parameters.empty() && ctor_->body.empty();
        std::string head = (isInterface ? "interface " : "class ") + name_;
        if (isInterface) {
            std::vector<std::string> all = interfaces_;
            if (!base_.empty()) all.insert(all.begin(), base_);
            for (size_t k = 0; k < all.size(); ++k) head += (k ? ", " : " extends ") + all[k];
        } else {
            if (!base_.empty()) head += " extends " + base_;
            for (size_t k = 0; k < interfaces_.size(); ++k) head += (k ? ", " : " implements ") + interfaces_[k];
        }
        Stmt s;
        s.kind = StmtKind::Other;
        s.isBlock = true;
        s.head = {head + " {", nullptr, ""};
        s.close = {"}", nullptr, ""};
        if (!isInterface) {
            s.body = vars_;
            // The constructor is written only when it has parameters or a body.
            if (!ctor_->parameters.empty() || !ctor_->body.empty())
                s.body.push_back(FunctionMember("function " + LastPart(name_), *ctor_, ctor_->body));
            s.body.insert(s.body.end(), functions_.begin(), functions_.end());
        }
        s.depth = StatementDepth(s);
        return s;
    }

private:
    bool IsCtor(const Expr& e) const {
        // A register counts as the constructor once the constructor was stored in it.
        if (e.kind == ExprKind::Register) return ctorRegs_.count(e.reg) != 0;
        return ClassPath(e) == name_;
    }
    bool IsProto(const Expr& e) const {
        if (e.kind == ExprKind::Register) return protoRegs_.count(e.reg) != 0;
        // The prototype is either a register recorded as holding it or ctor.prototype.
        return IsMember(e, "prototype") && IsCtor(*e.args[0]);
    }
    // Values that use the constructor's or prototype's registers are rejected as members.
    bool Local(const Expr& e) const { return UsesRegister(e, ctorRegs_) || UsesRegister(e, protoRegs_); }

    bool Line(const Expr& e, bool var) {
        switch (e.kind) {
            case ExprKind::Assign: return e.text == "=" && Assignment(*e.args[0], e.args[1], var);
            case ExprKind::Raw: return Relation(e);
            case ExprKind::MethodCall: {
                // addProperty of a getter or setter; ASSetPropFlags called through _global.
                const Expr& method = *e.args[1];
                if (method.kind != ExprKind::String) return false;
                // addProperty is accepted with three call arguments, the first a string; nothing
                // is recorded from it, since getters and setters come from the __get__ and __set__
                // members.
                if (method.text == "addProperty")
                    return (IsProto(*e.args[0]) || IsCtor(*e.args[0])) && e.args.size() == 5 &&
                           e.args[2]->kind == ExprKind::String;
                // The object must be exactly _global, which ClassPath maps to "".
                return method.text == "ASSetPropFlags" && ClassPath(*e.args[0]).empty() &&
                       PathOf(*e.args[0]) == "_global" && Hides(e, 2);
            }
            // A direct call has its arguments from index 1.
            case ExprKind::Call: return Hides(e, 1);
            default: return false;
        }
    }

    // ASSetPropFlags(prototype, null, 1): the members are hidden from for-in.
    bool Hides(const Expr& call, size_t from) {
        if (call.kind == ExprKind::Call && CalleePath(*call.args[0]) != "ASSetPropFlags") return false;
        // Exactly three arguments after `from`, the first being the prototype.
        if (call.args.size() != from + 3 || !IsProto(*call.args[from])) return false;
        prototypeSeen_ = true;
        return true;
    }

    // C extends B; C implements I, J (the raw text keeps its trees).
    bool Relation(const Expr& e) {
        // The first tree in the raw text must be this class's constructor.
        if (e.args.size() < 2 || !IsCtor(*e.args[0])) return false;
        if (e.text.find(" extends ") != std::string::npos && e.args.size() == 2) {
            base_ = ClassPath(*e.args[1]);
            // baseCount_ is shared with the prototype forms, so a second extends in any form
            // rejects the block.
            return !base_.empty() && baseCount_++ == 0;
        }
        if (e.text.find(" implements ") == std::string::npos) return false;
        // Every interface must resolve to a path, or the block is rejected.
        for (size_t k = 1; k < e.args.size(); ++k) {
            std::string i = ClassPath(*e.args[k]);
            if (i.empty()) return false;
            interfaces_.push_back(std::move(i));
        }
        return true;
    }

    bool Assignment(const Expr& target, const ExprPtr& valuePtr, bool var) {
        const Expr* value = valuePtr.get();
        uint8_t storedIn = 0;
        bool stored = false;
        // A value wrapped in a register store is unwrapped, and its register is remembered.
        if (value->kind == ExprKind::StoreRegister) {
            storedIn = value->reg;
            stored = true;
            value = value->args[0].get();
        }
        // _global.a.B = function(...) {...}: the constructor.
        if (ClassPath(target) == name_ && !var) {
            // A second constructor assignment, or one that is not a function, rejects the block.
            if (ctor_ || value->kind != ExprKind::Function) return false;
            ctor_ = value->function;
            if (stored) ctorRegs_.insert(storedIn);
            return true;
        }
        // Every other pattern needs the constructor to come first.
        if (!ctor_) return false;
        // var _local2 = _local1.prototype;
        if (target.kind == ExprKind::Register && !stored && IsProto(*value) && value->kind == ExprKind::Member) {
            // var _local2 = ctor.prototype: the register is recorded as the prototype.
            protoRegs_.insert(target.reg);
            prototypeSeen_ = true;
            return true;
        }
        // Apart from the two forms above, var lines are rejected.
        if (var) return false;
        // a.B.prototype = _local2 = new C(): the older form of extends.
        if (IsMember(target, "prototype") && IsCtor(*target.args[0])) {
            // The count goes up even when no base results; the block is then rejected by the
            // return below.
            if (baseCount_++ != 0) return false;
            if (value->kind == ExprKind::New && value->args.size() == 1) {
                // new C() gives base C; a NewMethod on object a with name "B" gives "a.B".
                base_ = CalleePath(*value->args[0]);
            } else if (value->kind == ExprKind::NewMethod && value->args.size() == 2 &&
                       value->args[1]->kind == ExprKind::String && IsIdentifier(value->args[1]->text)) {
                const std::string object = ClassPath(*value->args[0]);
                if (!object.empty()) base_ = object + "." + value->args[1]->text;
            }
            if (stored) protoRegs_.insert(storedIn);
            prototypeSeen_ = true;
            return !base_.empty();
        }
        // Member assignments must not be register stores and must have a constant string name.
        if (stored || target.kind != ExprKind::Member || target.args[1]->kind != ExprKind::String) return false;
        const std::string& member = target.args[1]->text;
        const bool onProto = IsProto(*target.args[0]);
        if (!onProto && !IsCtor(*target.args[0])) return false;
        // prototype.__proto__ = B.prototype; prototype.__constructor__ = B: extends as some compilers write it.
        if (onProto && member == "__proto__") {
            // Only B.prototype is accepted, and only as the first base.
            if (!IsMember(*value, "prototype") || baseCount_++ != 0) return false;
            base_ = ClassPath(*value->args[0]);
            return !base_.empty();
        }
        // Accepted only after a base is known, and only when it names that same base.
        if (onProto && member == "__constructor__") return !base_.empty() && ClassPath(*value) == base_;
        if (!IsIdentifier(member) || Local(*value)) return false;
        // Members on the prototype are instance members; members on the constructor are static.
        const char* stat = onProto ? "" : "static ";
        if (value->kind != ExprKind::Function) {
            // A non-function value becomes a field that keeps its value as written.
            vars_.push_back(VarMember(onProto ? "var " : "static var ", member, valuePtr));
            return true;
        }
        const FunctionBody& f = *value->function;
        static constexpr std::string_view kGet = "__get__", kSet = "__set__";
        // "__get__x" needs at least one character after the prefix and gives `get x`.
        if (member.rfind(kGet, 0) == 0 && member.size() > kGet.size()) {
            functions_.push_back(
                FunctionMember(std::string(stat) + "function get " + member.substr(kGet.size()), f, f.body));
            return true;
        }
        if (member.rfind(kSet, 0) == 0 && member.size() > kSet.size()) {
            // The compiler ends a setter by returning the getter's value.
            const std::string property = member.substr(kSet.size());
            StmtList body = f.body;
            // The trailing return is compared by its printed text, for example "this.__get__x()".
            if (!body.empty() && !body.back().isBlock && body.back().head.prefix == "return " &&
                body.back().head.expr && PrintExpr(*body.back().head.expr, 0) == "this.__get__" + property + "()")
                body.pop_back();
            functions_.push_back(FunctionMember(std::string(stat) + "function set " + property, f, std::move(body)));
            return true;
        }
        functions_.push_back(FunctionMember(std::string(stat) + "function " + member, f, f.body));
        return true;
    }

    const std::string name_;
    // ctor is the constructor's function body, shared with the expression tree.
    std::shared_ptr<const FunctionBody> ctor_;
    // These are the registers known to hold the constructor and the prototype.
    std::set<uint8_t> ctorRegs_, protoRegs_;
    // Set by any use of the prototype, which keeps the class from being read as an interface.
    bool prototypeSeen_ = false;
    // Counts extends forms seen, in any syntax.
    int baseCount_ = 0;
    std::string base_;
    std::vector<std::string> interfaces_;
    StmtList vars_, functions_;
};

} // namespace

void RestoreClasses(StmtList& list) {
    std::vector<std::string> classes;
    for (Stmt& s : list) {
        std::string path, package;
        // Package makers are guards too, so they are skipped here.
        if (!GuardPath(s, path) || PackageMaker(s, package)) continue;
        ClassReader reader(path);
        if (!reader.Read(s.body)) continue;
        // The block is replaced in place, and its path is kept for the package pass.
        s = reader.Build();
        classes.push_back(path);
    }
    if (classes.empty()) return;
    // The package objects made for the classes go with them.
    StmtList kept;
    for (Stmt& s : list) {
        std::string package;
        bool forClass = false;
        if (PackageMaker(s, package)) {
            // A package maker is dropped when any restored class path starts with package + ".":
            // package "a" goes with class "a.b.C". Makers for blocks left unrestored stay.
            for (const std::string& c : classes) forClass = forClass || c.rfind(package + ".", 0) == 0;
        }
        if (!forClass) kept.push_back(std::move(s));
    }
    list = std::move(kept);
}

} // namespace tarnel::as2

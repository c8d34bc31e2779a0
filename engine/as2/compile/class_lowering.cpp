/*
 * Turns a parsed ActionScript 2 class or interface into ordinary statements that the code
 * generator then compiles. Builder makes every node with the class's source position and keeps
 * each node's depth one above its deepest kid. Before they are emitted, MemberNames rewrites bare
 * member names in the constructor and methods into this.x or a.b.C.x. The output creates the
 * package objects, then puts the constructor, inheritance, members and accessor properties inside
 * one guard that skips them when _global.a.b.C already exists; registers 1 and 2 carry the
 * constructor and prototype between those statements. LowerClass also changes cls itself:
 * interface lists, member initializers and function bodies.
 */
#include "engine/as2/compile/class_lowering.h"

#include <algorithm>
#include <set>

namespace tarnel::as2::compile {
namespace {

// Registers the class code keeps its constructor and prototype in.
constexpr uint8_t kConstructorRegister = 1;
// Register 1 takes static members and register 2 instance members; each member assignment reads
// whichever of the two the earlier statements filled.
constexpr uint8_t kPrototypeRegister = 2;

// Makes nodes and statements that all carry one source position, with depths computed as the tree
// is built bottom-up, so no later pass is needed for them.
class Builder {
public:
    explicit Builder(SourcePos pos) : pos_(pos) {}

    // A leaf gets depth 1, and each node gets one more than its deepest kid; for example
    // Member(Name, String) gets 2.
    NodePtr Node(NodeKind kind, std::vector<NodePtr> kids = {}, std::string text = {}) const {
        auto n = std::make_unique<compile::Node>();
        n->kind = kind;
        n->pos = pos_;
        n->text = std::move(text);
        n->kids = std::move(kids);
        uint32_t d = 0;
        for (const NodePtr& k : n->kids) d = std::max(d, k->depth);
        n->depth = d + 1;
        return n;
    }
    NodePtr Name(std::string name) const { return Node(NodeKind::Name, {}, std::move(name)); }
    NodePtr String(std::string s) const { return Node(NodeKind::String, {}, std::move(s)); }
    NodePtr Number(double v) const {
        NodePtr n = Node(NodeKind::Number);
        n->number = v;
        return n;
    }
    NodePtr Register(uint8_t r) const {
        NodePtr n = Node(NodeKind::Register);
        n->reg = r;
        return n;
    }
    NodePtr Member(NodePtr object, std::string name) const {
        return Node(NodeKind::Member, Two(std::move(object), String(std::move(name))));
    }
    // {"a","b","C"} becomes a.b.C starting from a plain name, so it resolves through the ordinary
    // scope lookup and not through _global; path must hold at least one part.
    NodePtr Path(const std::vector<std::string>& path) const {
        NodePtr n = Name(path[0]);
        for (size_t i = 1; i < path.size(); ++i) n = Member(std::move(n), path[i]);
        return n;
    }
    // _global.a.b.C for the first `count` parts of the path.
    NodePtr GlobalPath(const std::vector<std::string>& path, size_t count) const {
        // With count 0 the result is _global alone; LowerClass uses the counts 1 up to the full
        // size.
        NodePtr n = Name("_global");
        for (size_t i = 0; i < count; ++i) n = Member(std::move(n), path[i]);
        return n;
    }
    NodePtr Assign(NodePtr target, NodePtr value) const {
        return Node(NodeKind::Assign, Two(std::move(target), std::move(value)), "=");
    }
    // A function node has no kids, so its depth comes from its body statements and a deep method
    // still counts against the nesting bound.
    NodePtr Function(std::shared_ptr<FunctionDef> f) const {
        NodePtr n = Node(NodeKind::Function);
        uint32_t d = 0;
        for (const StmtPtr& s : f->body) d = std::max(d, s->depth);
        n->depth = d + 1;
        n->function = std::move(f);
        return n;
    }
    // No name, parameters or body: the constructor of an interface and the missing half of an
    // accessor pair.
    NodePtr EmptyFunction() const {
        auto f = std::make_shared<FunctionDef>();
        f->pos = pos_;
        return Function(std::move(f));
    }
    // The callee goes into kids[0] ahead of the arguments, the layout a Call node has.
    NodePtr Call(NodePtr callee, std::vector<NodePtr> args) const {
        args.insert(args.begin(), std::move(callee));
        return Node(NodeKind::Call, std::move(args));
    }
    StmtPtr Expr(NodePtr e) const {
        auto s = Stmt(StmtKind::Expr);
        s->depth = e->depth + 1;
        s->expr = std::move(e);
        return s;
    }
    StmtPtr Stmt(StmtKind kind) const {
        auto s = std::make_unique<compile::Stmt>();
        s->kind = kind;
        s->pos = pos_;
        return s;
    }
    // if (!cond) { body }
    StmtPtr IfNot(NodePtr cond, StmtList body) const {
        // The statement's depth covers both the negated condition and the deepest body statement.
        auto s = Stmt(StmtKind::If);
        std::vector<NodePtr> kids;
        kids.push_back(std::move(cond));
        s->expr = Node(NodeKind::Unary, std::move(kids), "!");
        uint32_t d = s->expr->depth;
        for (const StmtPtr& b : body) d = std::max(d, b->depth);
        s->depth = d + 1;
        s->body = std::move(body);
        return s;
    }

    static std::vector<NodePtr> Two(NodePtr a, NodePtr b) {
        std::vector<NodePtr> v;
        v.push_back(std::move(a));
        v.push_back(std::move(b));
        return v;
    }

private:
    SourcePos pos_;
};

// Bare names of the class's members inside its methods mean this.x (or
// C.x for statics) unless a parameter or local of the method has the name.
class MemberNames {
public:
    // A name declared both as static and as instance goes into both sets; in a non-static method
    // the instance reading wins, because RewriteNode checks it first.
    MemberNames(const ClassDef& cls) : cls_(cls) {
        for (const ClassMember& m : cls.members) (m.isStatic ? statics_ : instance_).insert(m.name);
    }

    // Locals are gathered over the whole body before anything is rewritten, so a var declared
    // below a use still hides the member at that use.
    void Rewrite(FunctionDef& f, bool isStatic) const {
        std::set<std::string> locals(f.parameters.begin(), f.parameters.end());
        for (const StmtPtr& s : f.body) CollectLocals(*s, locals);
        for (StmtPtr& s : f.body) RewriteStmt(*s, locals, isStatic);
    }

private:
    const ClassDef& cls_;
    std::set<std::string> instance_, statics_;

    // Searches blocks, branches, catch, finally and switch cases, but not inner function bodies: a
    // function declaration adds only its own name.
    static void CollectLocals(const Stmt& s, std::set<std::string>& out) {
        for (const VarDecl& v : s.vars) out.insert(v.name);
        if (s.kind == StmtKind::ForIn && s.declares && s.target) out.insert(s.target->text);
        if (s.kind == StmtKind::FunctionDecl) out.insert(s.function->name);
        if (s.kind == StmtKind::Try && !s.catchName.empty()) out.insert(s.catchName);
        if (s.init) CollectLocals(*s.init, out);
        for (const auto* list : {&s.body, &s.elseBody, &s.catchBody, &s.finallyBody})
            for (const StmtPtr& c : *list) CollectLocals(*c, out);
        for (const SwitchCase& c : s.cases)
            for (const StmtPtr& b : c.body) CollectLocals(*b, out);
    }

    // A key written as .name is a String node, so only names used as values change: with an
    // instance field x, x.y becomes this.x.y while o.x stays. A static is read through the plain
    // path a.b.C. After recursing, the depth is recomputed because each replacement is deeper than
    // the name it replaced.
    void RewriteNode(NodePtr& n, const std::set<std::string>& locals, bool isStatic) const {
        if (!n) return;
        if (n->kind == NodeKind::Function) return; // a closure's this is not the method's
        if (n->kind == NodeKind::Name && !locals.count(n->text)) {
            Builder b(n->pos);
            if (!isStatic && instance_.count(n->text)) {
                n = b.Member(b.Name("this"), n->text);
                return;
            }
            if (statics_.count(n->text)) {
                n = b.Member(b.Path(cls_.path), n->text);
                return;
            }
        }
        for (NodePtr& k : n->kids) RewriteNode(k, locals, isStatic);
        uint32_t d = 0;
        for (const NodePtr& k : n->kids) d = std::max(d, k->depth);
        if (!n->kids.empty()) n->depth = d + 1;
    }

    // Function declarations are left whole, like function expressions, since their this is their
    // own; a declaring for-in target is a local and is skipped.
    void RewriteStmt(Stmt& s, const std::set<std::string>& locals, bool isStatic) const {
        if (s.kind == StmtKind::FunctionDecl) return;
        RewriteNode(s.expr, locals, isStatic);
        if (s.kind != StmtKind::ForIn || !s.declares) RewriteNode(s.target, locals, isStatic);
        RewriteNode(s.update, locals, isStatic);
        for (NodePtr& n : s.list) RewriteNode(n, locals, isStatic);
        for (VarDecl& v : s.vars) RewriteNode(v.init, locals, isStatic);
        if (s.init) RewriteStmt(*s.init, locals, isStatic);
        for (auto* list : {&s.body, &s.elseBody, &s.catchBody, &s.finallyBody})
            for (StmtPtr& c : *list) RewriteStmt(*c, locals, isStatic);
        for (SwitchCase& c : s.cases) {
            RewriteNode(c.test, locals, isStatic);
            for (StmtPtr& b : c.body) RewriteStmt(*b, locals, isStatic);
        }
    }
};

// Only super(...) standing as a statement directly in the constructor body counts; a call nested
// inside an if or a loop does not, so such a constructor still gets super() inserted at its start.
bool CallsSuper(const StmtList& body) {
    for (const StmtPtr& s : body) {
        if (s->kind != StmtKind::Expr || s->expr->kind != NodeKind::Call) continue;
        const Node& callee = *s->expr->kids[0];
        if (callee.kind == NodeKind::Name && callee.text == "super") return true;
    }
    return false;
}

} // namespace

void LowerClass(ClassDef& cls, StmtList& out) {
    const Builder b(cls.pos);
    // The package objects: if (!_global.a) { _global.a = new Object(); } for each part.
    for (size_t i = 1; i < cls.path.size(); ++i) {
        // For path {"a","b","C"} this runs for i = 1 and 2, guarding _global.a and then
        // _global.a.b; a one-part path creates no package object.
        StmtList body;
        body.push_back(b.Expr(b.Assign(b.GlobalPath(cls.path, i), b.Node(NodeKind::New, [&] {
            std::vector<NodePtr> k;
            k.push_back(b.Name("Object"));
            return k;
        }()))));
        out.push_back(b.IfNot(b.GlobalPath(cls.path, i), std::move(body)));
    }
    const size_t n = cls.path.size();
    StmtList body;
    // The interfaces are named by their plain paths while the target is the _global path; the
    // depth is set to a fixed 4 here and raised later if the target is deeper.
    auto implementsStmt = [&](NodePtr target) {
        auto s = b.Stmt(StmtKind::Implements);
        s->target = std::move(target);
        for (const auto& i : cls.interfaces) s->list.push_back(b.Path(i));
        s->depth = 4;
        return s;
    };
    // An interface gets only an empty constructor and its implements list; its first base is moved
    // to the front of cls.interfaces, so that list then holds every base in order.
    if (cls.isInterface) {
        body.push_back(b.Expr(b.Assign(b.GlobalPath(cls.path, n), b.EmptyFunction())));
        if (!cls.superPath.empty()) cls.interfaces.insert(cls.interfaces.begin(), cls.superPath);
        if (!cls.interfaces.empty()) body.push_back(implementsStmt(b.GlobalPath(cls.path, n)));
        out.push_back(b.IfNot(b.GlobalPath(cls.path, n), std::move(body)));
        return;
    }

    const MemberNames names(cls);
    // The given constructor is shared with cls, so the rewriting and the inserted super() change
    // cls.constructor itself; a class without one gets an empty function.
    auto ctor = cls.constructor;
    if (!ctor) {
        ctor = std::make_shared<FunctionDef>();
        ctor->pos = cls.pos;
    }
    names.Rewrite(*ctor, false);
    if (!cls.superPath.empty() && !CallsSuper(ctor->body)) {
        // A subclass constructor runs its superclass constructor first.
        ctor->body.insert(ctor->body.begin(), b.Expr(b.Call(b.Name("super"), {})));
    }
    // _global.a.b.C = _local1 = function (...) { ... };
    body.push_back(
        b.Expr(b.Assign(b.GlobalPath(cls.path, n), b.Assign(b.Register(kConstructorRegister), b.Function(ctor)))));
    // The superclass is named by its plain path and the subclass by its _global path.
    if (!cls.superPath.empty()) {
        auto s = b.Stmt(StmtKind::Extends);
        s->target = b.GlobalPath(cls.path, n);
        s->expr = b.Path(cls.superPath);
        s->depth = 4;
        body.push_back(std::move(s));
    }
    // _local2 = _local1.prototype;
    body.push_back(
        b.Expr(b.Assign(b.Register(kPrototypeRegister), b.Member(b.Register(kConstructorRegister), "prototype"))));
    if (!cls.interfaces.empty()) body.push_back(implementsStmt(b.GlobalPath(cls.path, n)));

    struct Accessors {
        bool isStatic = false, getter = false, setter = false;
    };
    std::vector<std::pair<std::string, Accessors>> properties;
    // Members are emitted in declaration order. A var without an initializer writes nothing; with
    // one, the expression is moved out of cls, so the member's init is null afterwards.
    for (ClassMember& m : cls.members) {
        const uint8_t owner = m.isStatic ? kConstructorRegister : kPrototypeRegister;
        if (m.kind == ClassMember::Kind::Var) {
            if (m.init) body.push_back(b.Expr(b.Assign(b.Member(b.Register(owner), m.name), std::move(m.init))));
            continue;
        }
        names.Rewrite(*m.function, m.isStatic);
        std::string slot = m.name;
        // A getter x is stored as __get__x and a setter as __set__x; properties records each name
        // once per static or instance side, in first-seen order, so a static x and an instance x
        // make two entries.
        if (m.kind != ClassMember::Kind::Method) {
            const bool get = m.kind == ClassMember::Kind::Getter;
            slot = (get ? "__get__" : "__set__") + m.name;
            auto it = std::find_if(properties.begin(), properties.end(),
                                   [&](const auto& p) { return p.first == m.name && p.second.isStatic == m.isStatic; });
            if (it == properties.end()) {
                properties.push_back({m.name, {m.isStatic, false, false}});
                it = properties.end() - 1;
            }
            (get ? it->second.getter : it->second.setter) = true;
        }
        body.push_back(b.Expr(b.Assign(b.Member(b.Register(owner), slot), b.Function(m.function))));
    }
    // owner.addProperty("x", owner.__get__x, owner.__set__x) once both are defined.
    for (const auto& [name, acc] : properties) {
        // These run after every member assignment, so both accessors already exist when
        // addProperty reads them; a property with only a getter gets an empty function as its
        // setter, and the reverse.
        const uint8_t owner = acc.isStatic ? kConstructorRegister : kPrototypeRegister;
        std::vector<NodePtr> args;
        args.push_back(b.String(name));
        args.push_back(acc.getter ? b.Member(b.Register(owner), "__get__" + name) : b.EmptyFunction());
        args.push_back(acc.setter ? b.Member(b.Register(owner), "__set__" + name) : b.EmptyFunction());
        body.push_back(b.Expr(b.Call(b.Member(b.Register(owner), "addProperty"), std::move(args))));
    }
    // ASSetPropFlags(_global.a.b.C.prototype, null, 1): the prototype's members are not enumerated.
    std::vector<NodePtr> args;
    args.push_back(b.Member(b.GlobalPath(cls.path, n), "prototype"));
    args.push_back(b.Node(NodeKind::Null));
    args.push_back(b.Number(1));
    body.push_back(b.Expr(b.Call(b.Name("ASSetPropFlags"), std::move(args))));
    // Statements made with a fixed depth, such as extends and implements, are raised to at least
    // one more than their expression or target before the guard wraps them.
    for (StmtPtr& s : body) {
        uint32_t d = s->depth;
        for (const NodePtr* p : {&s->expr, &s->target})
            if (*p) d = std::max(d, (*p)->depth + 1);
        s->depth = d;
    }
    out.push_back(b.IfNot(b.GlobalPath(cls.path, n), std::move(body)));
}

} // namespace tarnel::as2::compile

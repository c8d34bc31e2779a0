#include "engine/as3/as3_expr.h"

#include <algorithm>

namespace tarnel::as3 {

using tarnel::Precedence;

namespace {

// Fills height, size and truncation from the parts; an oversized node
// becomes a visible marker instead of growing further.
ExprPtr Finish(std::shared_ptr<Expr> e) {
    uint32_t height = 0;
    // Size counts the node's own text plus two, and each part's size plus two. For example, a leaf
    // "x" has size 3, so "x + x" has size 1 + 2 + 5 + 5 = 13.
    size_t size = e->text.size() + 2;
    bool truncated = false;
    for (const ExprPtr& p : e->parts) {
        if (!p) continue;
        height = std::max(height, p->height);
        size += p->size + 2;
        truncated = truncated || p->truncated;
    }
    // A leaf gets height 1, and each node is one taller than its tallest part.
    e->height = height + 1;
    e->size = size;
    e->truncated = truncated;
    // Setting origin to the node itself gives every finished node a fresh identity, even a copy
    // from WithParts whose origin pointed elsewhere.
    e->origin = e.get();
    // The marker keeps only the type, with the default height 1 and size 1, so parents that sum it
    // stay small and the limits hold all the way up the tree.
    if (e->height > kMaxExprHeight || e->size > kMaxExprSize) {
        auto marker = std::make_shared<Expr>();
        marker->text = "/* expression too large */";
        marker->truncated = true;
        marker->origin = marker.get();
        marker->type = e->type;
        return marker;
    }
    return e;
}

// Node does not call Finish, so callers finish the node themselves. Null parts become an
// "undefined" leaf, which lets every printer dereference parts without checks.
std::shared_ptr<Expr> Node(ExprKind kind, std::string text, std::vector<ExprPtr> parts, std::string type = {}) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->text = std::move(text);
    e->parts = std::move(parts);
    e->type = std::move(type);
    for (ExprPtr& p : e->parts)
        if (!p) p = MakeLeaf("undefined");
    return e;
}

// Receivers that print no prefix at all; PrintMemberName drops them only for Dot style.
bool IsImplicit(const Expr& e) {
    return e.role == ExprRole::Implicit || e.role == ExprRole::Activation || e.role == ExprRole::CatchScope;
}

void Print(const Expr& e, int indent, std::string& out);

// Higher Precedence values bind tighter. A child at the needed level prints bare; a lower one is
// wrapped, so "a + b" placed where multiplication is needed prints as "(a + b)".
void PrintAt(const Expr& e, Precedence needed, int indent, std::string& out) {
    if (static_cast<int>(PrecedenceOf(e)) < static_cast<int>(needed)) {
        out += '(';
        Print(e, indent, out);
        out += ')';
    } else {
        Print(e, indent, out);
    }
}

// Arguments start at index first (1 for Call and New, where parts[0] is the callee), and each is
// printed at Assignment level so anything looser gets parentheses.
void PrintArgs(const Expr& e, size_t first, int indent, std::string& out) {
    out += '(';
    for (size_t i = first; i < e.parts.size(); ++i) {
        if (i > first) out += ", ";
        PrintAt(*e.parts[i], Precedence::Assignment, indent, out);
    }
    out += ')';
}

// ns::name (or ns::*) of a name in a namespace.
bool IsQualifiedName(const std::string& name) {
    // Splits at the first "::"; the part before it must be an identifier, and the part after it an
    // identifier or "*".
    const size_t sep = name.find("::");
    if (sep == std::string::npos) return false;
    const std::string_view local = std::string_view(name).substr(sep + 2);
    return IsIdentifier(std::string_view(name).substr(0, sep)) && (IsIdentifier(local) || local == "*");
}

// Attribute and descendant access with an empty name prints "*". A Dot name that is neither an
// identifier, "*", nor a qualified name is printed as a quoted string in brackets, so the text
// stays valid source.
void PrintMemberName(const Expr& object, const std::string& name, MemberStyle style, int indent, std::string& out) {
    if (IsImplicit(object) && style == MemberStyle::Dot) {
        out += name;
        return;
    }
    PrintAt(object, Precedence::Call, indent, out);
    if (style == MemberStyle::Attribute) {
        out += ".@";
        out += name.empty() ? "*" : name;
    } else if (style == MemberStyle::Descendants) {
        out += "..";
        out += name.empty() ? "*" : name;
    } else if (IsIdentifier(name) || name == "*" || IsQualifiedName(name)) {
        out += '.';
        out += name;
    } else {
        out += '[';
        out += QuotedString(name);
        out += ']';
    }
}

void Print(const Expr& e, int indent, std::string& out) {
    switch (e.kind) {
        case ExprKind::Leaf:
            // Nested function text is stored at depth 0, so each line break gets the current
            // indent in tabs and the body lines up with the code around it.
            if (e.role == ExprRole::Function && indent > 0) {
                for (char c : e.text) {
                    out += c;
                    if (c == '\n') out.append(static_cast<size_t>(indent), '\t');
                }
            } else {
                out += e.text;
            }
            return;
        case ExprKind::Unary: {
            out += e.text;
            const Expr& operand = *e.parts[0];
            // "- -x" must not print as "--x".
            std::string inner;
            PrintAt(operand, Precedence::Unary, indent, inner);
            if ((e.text == "-" || e.text == "+") && !inner.empty() && (inner[0] == '-' || inner[0] == '+'))
                out += "(" + inner + ")";
            else out += inner;
            return;
        }
        case ExprKind::Postfix:
            PrintAt(*e.parts[0], Precedence::Postfix, indent, out);
            out += e.text;
            return;
        case ExprKind::Binary: {
            // The left operand may share the operator's level, but the right needs one level more.
            // This keeps left-associative text exact: (a - b) - c prints as "a - b - c", while a -
            // (b - c) keeps its parentheses.
            Precedence own = BinaryPrecedence(e.text);
            PrintAt(*e.parts[0], own, indent, out);
            out += ' ';
            out += e.text;
            out += ' ';
            PrintAt(*e.parts[1], static_cast<Precedence>(static_cast<int>(own) + 1), indent, out);
            return;
        }
        case ExprKind::Assign:
            // The value is printed at Assignment level, so a chain a = b = c prints without
            // parentheses.
            PrintAt(*e.parts[0], Precedence::Postfix, indent, out);
            out += ' ';
            out += e.text;
            out += ' ';
            PrintAt(*e.parts[1], Precedence::Assignment, indent, out);
            return;
        case ExprKind::Conditional:
            // The test is printed at LogicalOr, so a conditional or assignment used as the test is
            // wrapped.
            PrintAt(*e.parts[0], Precedence::LogicalOr, indent, out);
            out += " ? ";
            PrintAt(*e.parts[1], Precedence::Assignment, indent, out);
            out += " : ";
            PrintAt(*e.parts[2], Precedence::Assignment, indent, out);
            return;
        case ExprKind::Member: PrintMemberName(*e.parts[0], e.text, e.style, indent, out); return;
        case ExprKind::Index:
            PrintAt(*e.parts[0], Precedence::Call, indent, out);
            // A namespace in text prints as obj.ns::[index], with .@ or .. in front of it for the
            // attribute and descendant styles.
            if (!e.text.empty()) // a name in a namespace: obj.ns::[name]
                out += (e.style == MemberStyle::Attribute     ? ".@"
                        : e.style == MemberStyle::Descendants ? ".."
                                                              : ".") +
                       e.text + "::[";
            else out += e.style == MemberStyle::Attribute ? ".@[" : e.style == MemberStyle::Descendants ? "..[" : "[";
            // Brackets already delimit the index, so it is printed without a precedence check.
            Print(*e.parts[1], indent, out);
            out += ']';
            return;
        case ExprKind::Call:
            PrintAt(*e.parts[0], Precedence::Call, indent, out);
            PrintArgs(e, 1, indent, out);
            return;
        case ExprKind::New: {
            out += "new ";
            const Expr& type = *e.parts[0];
            // A call in the constructor place would take the argument list.
            if (type.kind == ExprKind::Call || PrecedenceOf(type) < Precedence::Call) {
                out += '(';
                Print(type, indent, out);
                out += ')';
            } else {
                Print(type, indent, out);
            }
            PrintArgs(e, 1, indent, out);
            return;
        }
        case ExprKind::ArrayLit:
            out += '[';
            for (size_t i = 0; i < e.parts.size(); ++i) {
                if (i) out += ", ";
                PrintAt(*e.parts[i], Precedence::Assignment, indent, out);
            }
            out += ']';
            return;
        case ExprKind::ObjectLit:
            out += '{';
            // Parts are read as name/value pairs; an odd last part is not printed.
            for (size_t i = 0; i + 1 < e.parts.size(); i += 2) {
                if (i) out += ", ";
                const Expr& name = *e.parts[i];
                std::string key = PrintExpr(e.parts[i]);
                // A String key whose quoted text holds an identifier and no escape prints bare, so
                // {"a":1} becomes {a:1}.
                if (name.type == "String" && key.size() >= 2 && key.front() == '"' &&
                    IsIdentifier(key.substr(1, key.size() - 2)) && key.find('\\') == std::string::npos)
                    key = key.substr(1, key.size() - 2);
                out += key;
                out += ':';
                PrintAt(*e.parts[i + 1], Precedence::Assignment, indent, out);
            }
            out += '}';
            return;
        case ExprKind::VectorLit:
            // parts[0] is the element type, and the items start at index 1.
            out += "new <";
            Print(*e.parts[0], indent, out);
            out += ">[";
            for (size_t i = 1; i < e.parts.size(); ++i) {
                if (i > 1) out += ", ";
                PrintAt(*e.parts[i], Precedence::Assignment, indent, out);
            }
            out += ']';
            return;
        case ExprKind::TypeApply:
            PrintAt(*e.parts[0], Precedence::Call, indent, out);
            out += ".<";
            for (size_t i = 1; i < e.parts.size(); ++i) {
                if (i > 1) out += ", ";
                Print(*e.parts[i], indent, out);
            }
            out += '>';
            return;
    }
}

// Only the four equality operators have a swapped form here. Every other operator returns empty,
// so Negate falls back to wrapping it in "!".
std::string SwappedComparison(const std::string& op) {
    if (op == "==") return "!=";
    if (op == "!=") return "==";
    if (op == "===") return "!==";
    if (op == "!==") return "===";
    return {};
}

} // namespace

// Leaves carry their own level (a negative number literal is Unary). Member, index, call, new and
// literal kinds all default to Call.
Precedence PrecedenceOf(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Leaf: return e.leafPrecedence;
        case ExprKind::Unary: return Precedence::Unary;
        case ExprKind::Postfix: return Precedence::Postfix;
        case ExprKind::Binary: return BinaryPrecedence(e.text);
        case ExprKind::Assign: return Precedence::Assignment;
        case ExprKind::Conditional: return Precedence::Conditional;
        default: return Precedence::Call;
    }
}

std::string PrintExpr(const ExprPtr& e, int indent) {
    std::string out;
    // A null expression prints as empty text.
    if (e) Print(*e, indent, out);
    return out;
}

ExprPtr MakeLeaf(std::string text, std::string type, ExprRole role, Precedence precedence) {
    auto e = Node(ExprKind::Leaf, std::move(text), {}, std::move(type));
    e->role = role;
    e->leafPrecedence = precedence;
    return Finish(e);
}

ExprPtr MakeInt(int64_t value, std::string type) {
    auto e = Node(ExprKind::Leaf, std::to_string(value), {}, std::move(type));
    e->role = ExprRole::IntLiteral;
    e->number = value;
    // A negative literal counts as Unary, so MakeMember on -5 prints "(-5).x".
    e->leafPrecedence = value < 0 ? Precedence::Unary : Precedence::Primary;
    return Finish(e);
}

ExprPtr MakeNumber(double value) {
    std::string text = NumberText(value);
    // Any text NumberText begins with "-" counts as Unary, for the same reason as in MakeInt.
    Precedence p = !text.empty() && text[0] == '-' ? Precedence::Unary : Precedence::Primary;
    return MakeLeaf(std::move(text), "Number", ExprRole::Literal, p);
}

ExprPtr MakeString(const std::string& value) { return MakeLeaf(QuotedString(value), "String", ExprRole::Literal); }

ExprPtr MakeUnary(std::string op, ExprPtr operand, std::string type) {
    return Finish(Node(ExprKind::Unary, std::move(op), {std::move(operand)}, std::move(type)));
}

ExprPtr MakePostfix(std::string op, ExprPtr operand) {
    auto e = Node(ExprKind::Postfix, std::move(op), {std::move(operand)});
    e->role = ExprRole::Call;
    return Finish(e);
}

ExprPtr MakeBinary(std::string op, ExprPtr left, ExprPtr right, std::string type, ExprRole role) {
    auto e = Node(ExprKind::Binary, std::move(op), {std::move(left), std::move(right)}, std::move(type));
    e->role = role;
    return Finish(e);
}

ExprPtr MakeAssign(ExprPtr target, ExprPtr value) {
    // The match is by printed text, not identity. Two separate reads of the same name still count
    // as the target being read first.
    if (!value) value = MakeLeaf("undefined");
    const std::string targetText = PrintExpr(target);
    // For example, with target i and value i + 1 (an IntLiteral 1 in an Increment node), the
    // result is i++. With value i * 2 it is i *= 2, and a "+ 1" not marked Increment becomes i +=
    // 1.
    if (value->kind == ExprKind::Binary && PrintExpr(value->parts[0]) == targetText) {
        const bool one = value->parts[1]->role == ExprRole::IntLiteral && value->parts[1]->number == 1;
        if (one && value->role == ExprRole::Increment) return MakePostfix("++", target);
        if (one && value->role == ExprRole::Decrement) return MakePostfix("--", target);
        static const char* kCompound[] = {"+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^"};
        for (const char* op : kCompound) {
            if (value->text == op) {
                // The compound form keeps the target and only the right operand; the left read of
                // the target is dropped.
                auto e = Node(ExprKind::Assign, std::string(op) + "=", {target, value->parts[1]});
                e->role = ExprRole::Call;
                return Finish(e);
            }
        }
    }
    // Every assignment gets role Call, so HasEffect keeps it when its value is discarded.
    auto e = Node(ExprKind::Assign, "=", {std::move(target), std::move(value)});
    e->role = ExprRole::Call;
    return Finish(e);
}

namespace {
// Whether x is the logical negation of y (!y, or a comparison Negate turned around).
bool IsNegationOf(const ExprPtr& x, const ExprPtr& y) {
    // Matches through a negationOf link left by Negate, or a literal "!" over the same value by
    // origin, in either direction.
    if (!x || !y) return false;
    if (x->negationOf && SameValue(x->negationOf, y)) return true;
    if (y->negationOf && SameValue(y->negationOf, x)) return true;
    if (x->kind == ExprKind::Unary && x->text == "!" && SameValue(x->parts[0], y)) return true;
    return y->kind == ExprKind::Unary && y->text == "!" && SameValue(y->parts[0], x);
}

// c ? c : b is c || b and c ? a : c is c && a (the copy a dup kept for the
// test); c ? !c : b is !c && b and c ? a : !c is !c || a.
ExprPtr LogicalShape(const ExprPtr& c, const ExprPtr& whenTrue, const ExprPtr& whenFalse) {
    // The order matters: operand identity comes first, then negation, then Boolean literals.
    // nullptr means no shape applies.
    if (SameValue(c, whenFalse)) return MakeBinary("&&", c, whenTrue);
    if (SameValue(c, whenTrue)) return MakeBinary("||", c, whenFalse);
    if (IsNegationOf(whenTrue, c)) return MakeBinary("&&", whenTrue, whenFalse);
    if (IsNegationOf(whenFalse, c)) return MakeBinary("||", whenFalse, whenTrue);
    // With a Boolean test, c ? a : false is c && a and c ? true : b is c || b.
    auto literal = [](const ExprPtr& x, const char* text) {
        return x && x->kind == ExprKind::Leaf && x->role == ExprRole::Literal && x->text == text;
    };
    // These literal shapes require a Boolean test. For another type, c && a yields c itself when c
    // is falsy (0 rather than false), so c ? a : false would not mean the same.
    if (c && c->type == "Boolean" && literal(whenTrue, "true") && literal(whenFalse, "false")) return c;
    if (c && c->type == "Boolean" && literal(whenTrue, "false") && literal(whenFalse, "true")) return Negate(c);
    if (c && c->type == "Boolean" && literal(whenFalse, "false")) return MakeBinary("&&", c, whenTrue);
    if (c && c->type == "Boolean" && literal(whenTrue, "true")) return MakeBinary("||", c, whenFalse);
    return nullptr;
}
} // namespace

ExprPtr MakeConditional(ExprPtr condition, ExprPtr whenTrue, ExprPtr whenFalse) {
    if (ExprPtr shape = LogicalShape(condition, whenTrue, whenFalse)) return shape;
    // !c ? a : b reads better as c ? b : a, and keeps the && / || shapes visible.
    for (int i = 0; i < 8 && condition; ++i) {
        if (condition->negationOf) {
            condition = condition->negationOf;
        } else if (condition->kind == ExprKind::Unary && condition->text == "!") {
            condition = condition->parts[0];
        } else {
            break;
        }
        std::swap(whenTrue, whenFalse);
        if (ExprPtr shape = LogicalShape(condition, whenTrue, whenFalse)) return shape;
    }
    // a != b ? x : y is turned into a == b ? y : x, through Negate.
    if (condition && condition->kind == ExprKind::Binary && (condition->text == "!==" || condition->text == "!=")) {
        condition = Negate(condition);
        std::swap(whenTrue, whenFalse);
    }
    if (ExprPtr shape = LogicalShape(condition, whenTrue, whenFalse)) return shape;
    // The result has a static type only when both branches share one; otherwise it is unknown.
    std::string type = whenTrue && whenFalse && whenTrue->type == whenFalse->type ? whenTrue->type : std::string();
    return Finish(Node(ExprKind::Conditional, "?", {std::move(condition), std::move(whenTrue), std::move(whenFalse)},
                       std::move(type)));
}

ExprPtr MakeMember(ExprPtr object, std::string name, MemberStyle style) {
    auto e = Node(ExprKind::Member, std::move(name), {std::move(object)});
    e->style = style;
    return Finish(e);
}

ExprPtr MakeIndex(ExprPtr object, ExprPtr index, MemberStyle style, std::string ns) {
    // The namespace is stored in text, which Print's Index case reads.
    auto e = Node(ExprKind::Index, std::move(ns), {std::move(object), std::move(index)});
    e->style = style;
    return Finish(e);
}

ExprPtr MakeCall(ExprPtr callee, std::vector<ExprPtr> args) {
    // The callee becomes parts[0], in front of the arguments.
    args.insert(args.begin(), std::move(callee));
    auto e = Node(ExprKind::Call, {}, std::move(args));
    e->role = ExprRole::Call;
    return Finish(e);
}

ExprPtr MakeNew(ExprPtr type, std::vector<ExprPtr> args) {
    // The static type is the printed constructor text, or unknown when the constructor is a call
    // or the text runs to 200 characters or more.
    std::string typeText = type && type->kind != ExprKind::Call ? PrintExpr(type) : std::string();
    args.insert(args.begin(), std::move(type));
    auto e = Node(ExprKind::New, {}, std::move(args), typeText.size() < 200 ? typeText : std::string());
    e->role = ExprRole::Call;
    return Finish(e);
}

ExprPtr MakeArray(std::vector<ExprPtr> items) {
    return Finish(Node(ExprKind::ArrayLit, {}, std::move(items), "Array"));
}

ExprPtr MakeObject(std::vector<ExprPtr> namesAndValues) {
    return Finish(Node(ExprKind::ObjectLit, {}, std::move(namesAndValues), "Object"));
}

ExprPtr MakeTypeApply(ExprPtr base, std::vector<ExprPtr> params) {
    params.insert(params.begin(), std::move(base));
    return Finish(Node(ExprKind::TypeApply, {}, std::move(params)));
}

ExprPtr MakeVectorLiteral(ExprPtr elementType, std::vector<ExprPtr> items, std::string type) {
    items.insert(items.begin(), std::move(elementType));
    auto e = Node(ExprKind::VectorLit, {}, std::move(items), std::move(type));
    e->role = ExprRole::Call;
    return Finish(e);
}

ExprPtr MakePrefix(std::string op, ExprPtr operand) {
    auto e = Node(ExprKind::Unary, std::move(op), {std::move(operand)});
    // Role Call marks the step as an effect for HasEffect.
    e->role = ExprRole::Call;
    return Finish(e);
}

ExprPtr WithParts(const ExprPtr& e, std::vector<ExprPtr> parts, ExprPtr negationOf) {
    // Copies every field, then Finish gives the copy a new origin; originKeep is cleared because
    // the copy no longer refers to the old node.
    auto copy = std::make_shared<Expr>(*e);
    copy->parts = std::move(parts);
    copy->originKeep.reset();
    copy->negationOf = std::move(negationOf);
    return Finish(copy);
}

// Returns e unchanged when the type already matches. The copy is not re-finished: it keeps the
// origin for SameValue, and originKeep holds the first node so its address cannot be reused. A
// retype of a retype still keeps that same first node.
ExprPtr Retyped(const ExprPtr& e, std::string type) {
    if (!e || e->type == type) return e;
    auto copy = std::make_shared<Expr>(*e);
    copy->type = std::move(type);
    copy->origin = e->origin;
    copy->originKeep = e->originKeep ? e->originKeep : e;
    return copy;
}

// Keeps origin the same way Retyped does, so the evaluated copy still counts as the value a branch
// already tested.
ExprPtr MarkedEvaluated(const ExprPtr& e) {
    auto copy = std::make_shared<Expr>(*e);
    copy->evaluated = true;
    copy->originKeep = e->originKeep ? e->originKeep : e;
    return copy;
}

namespace {
// Gives the simplified form a fresh identity that links back to of, so negating it again returns
// of itself.
ExprPtr WithNegationOf(ExprPtr made, const ExprPtr& of) {
    auto copy = std::make_shared<Expr>(*made);
    copy->origin = copy.get();
    copy->originKeep.reset();
    copy->negationOf = of;
    return copy;
}
} // namespace

ExprPtr Negate(const ExprPtr& e) {
    // A null expression negates to a plain "true" leaf.
    if (!e) return MakeLeaf("true");
    // Negating twice returns the very node first negated. For example, Negate(a == b) gives a !=
    // b, and Negate of that gives back the original a == b.
    if (e->negationOf) return e->negationOf;
    if (e->kind == ExprKind::Unary && e->text == "!") return e->parts[0];
    if (e->kind == ExprKind::Leaf && e->text == "true") return MakeLeaf("false", "Boolean", ExprRole::Literal);
    if (e->kind == ExprKind::Leaf && e->text == "false") return MakeLeaf("true", "Boolean", ExprRole::Literal);
    if (e->kind == ExprKind::Binary) {
        std::string swapped = SwappedComparison(e->text);
        if (!swapped.empty()) return WithNegationOf(MakeBinary(swapped, e->parts[0], e->parts[1], "Boolean"), e);
        // Only where both sides lose a "!" does De Morgan make the text shorter.
        if ((e->text == "&&" || e->text == "||")) {
            auto negatedEasily = [](const ExprPtr& x) {
                return (x->kind == ExprKind::Unary && x->text == "!") ||
                       (x->kind == ExprKind::Binary && !SwappedComparison(x->text).empty());
            };
            // For example, !a && b != c becomes a || b == c. If either side would need a new "!",
            // the whole expression gets a single "!" instead.
            if (negatedEasily(e->parts[0]) && negatedEasily(e->parts[1]))
                return WithNegationOf(
                    MakeBinary(e->text == "&&" ? "||" : "&&", Negate(e->parts[0]), Negate(e->parts[1]), "Boolean"), e);
        }
    }
    return MakeUnary("!", e, "Boolean");
}

// A null on either side is never the same value.
bool SameValue(const ExprPtr& a, const ExprPtr& b) { return a && b && a->origin == b->origin; }

// Assignments, postfix and prefix steps, calls, new and vector literals all carry role Call. &&,
// || and ?: have an effect only if one of their parts does.
bool HasEffect(const ExprPtr& e) {
    if (!e) return false;
    if (e->role == ExprRole::Call || e->kind == ExprKind::Call || e->kind == ExprKind::New ||
        e->kind == ExprKind::Assign || e->kind == ExprKind::Postfix)
        return true;
    if (e->kind == ExprKind::Unary && (e->text == "delete " || e->text == "++" || e->text == "--")) return true;
    if (e->kind == ExprKind::Conditional || (e->kind == ExprKind::Binary && (e->text == "&&" || e->text == "||")))
        return std::any_of(e->parts.begin(), e->parts.end(), [](const ExprPtr& p) { return HasEffect(p); });
    return false;
}

} // namespace tarnel::as3

/*
 * Parses ActionScript 1/2 source into script parts with statement and expression trees.
 * ParseScript lexes the text, then Parser::Script walks the tokens once. It opens a frame part at
 * each frame header the lexer marked, a handler part at each on(...)/onClipEvent(...) block, and a
 * plain part for other code, and fills each with statements. Statements are parsed by recursive
 * descent and expressions by precedence climbing over kBinary. Typed catch clauses are rewritten
 * into if/else chains, and class bodies are handed to LowerClass. Nest and the depth stored on
 * every node cap how deep the parser and the trees may go, and Fail keeps only the first error.
 */
#include "engine/as2/compile/parser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/as2/compile/class_lowering.h"
#include "engine/as2/compile/lexer.h"
#include "engine/as2/value_text.h"

namespace tarnel::as2::compile {
namespace {

// Parser calls nest at most this deep, and trees (function bodies included)
// at most kMaxTreeDepth: the code generator and the tree's own destruction
// recurse along them.
constexpr int kMaxParseNesting = 200;
constexpr uint32_t kMaxTreeDepth = 400;

// A binary operator's spelling and binding strength; a larger number binds tighter.
struct BinaryOp {
    std::string_view text;
    int precedence;
};
// Loosest first; && and || are the logical ones.
constexpr BinaryOp kBinary[] = {
    {"||", 1}, {"or", 1},         {"&&", 2},  {"and", 2}, {"|", 3},   {"^", 4},  {"&", 5},  {"==", 6},
    {"!=", 6}, {"===", 6},        {"!==", 6}, {"eq", 6},  {"ne", 6},  {"<", 7},  {">", 7},  {"<=", 7},
    {">=", 7}, {"instanceof", 7}, {"as", 7},  {"lt", 7},  {"gt", 7},  {"le", 7}, {"ge", 7}, {"<<", 8},
    {">>", 8}, {">>>", 8},        {"+", 9},   {"-", 9},   {"add", 9}, {"*", 10}, {"/", 10}, {"%", 10},
};

// Assignment operators, matched against the whole punctuator text. They bind right to left in
// Assignment.
constexpr std::string_view kAssignOps[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", ">>>="};

// Operators spelled as words come from the lexer as Name tokens, so they need their own test
// before the precedence lookup.
bool IsWordOperator(std::string_view t) {
    return t == "instanceof" || t == "as" || t == "and" || t == "or" || t == "add" || t == "eq" || t == "ne" ||
           t == "lt" || t == "gt" || t == "le" || t == "ge";
}

// Maps a keyPress key name in angle brackets to the key code stored on the handler.
struct KeyName {
    std::string_view name;
    uint8_t code;
};
constexpr KeyName kKeys[] = {
    {"<Left>", 1},    {"<Right>", 2},     {"<Home>", 3},   {"<End>", 4},     {"<Insert>", 5},
    {"<Delete>", 6},  {"<Backspace>", 8}, {"<Enter>", 13}, {"<Up>", 14},     {"<Down>", 15},
    {"<PageUp>", 16}, {"<PageDown>", 17}, {"<Tab>", 18},   {"<Escape>", 19}, {"<Space>", 32},
};
// The event names on(...) accepts besides keyPress.
constexpr std::string_view kButtonEvents[] = {"press",   "release",  "releaseOutside", "rollOver",
                                              "rollOut", "dragOver", "dragOut"};
// The only event names onClipEvent(...) accepts, one per handler.
constexpr std::string_view kClipEvents[] = {"load",    "enterFrame", "unload", "mouseMove",  "mouseDown", "mouseUp",
                                            "keyDown", "keyUp",      "data",   "initialize", "construct"};

// Holds the token list and a cursor and builds parts, statements and expression nodes from them.
// Every parse method returns false or nullptr after calling Fail, and callers pass that straight
// up.
class Parser {
public:
    Parser(LexResult lex, CompileError& error) : lex_(std::move(lex)), error_(error) {}

    // With allowParts false, frame headers are not read and handlers are rejected, so all
    // statements go into one part.
    bool Script(bool allowParts, std::vector<ScriptPart>& out) {
        size_t nextHeader = 0;
        ScriptPart* current = nullptr;
        while (!AtEnd()) {
            // A frame header before this token starts a frame script.
            bool headerHere = false;
            // Several headers before the same token each give a part; the statements that follow
            // go into the last of them.
            while (allowParts && nextHeader < lex_.frameHeaders.size() &&
                   lex_.frameHeaders[nextHeader].tokenIndex <= pos_) {
                const FrameHeaderMark& h = lex_.frameHeaders[nextHeader++];
                ScriptPart part;
                part.kind = ScriptPart::Kind::Frame;
                part.frame = h.frame;
                part.init = h.init;
                part.pos = h.pos;
                out.push_back(std::move(part));
                headerHere = true;
            }
            // current is set again after each push into out, because a push_back can move the
            // parts it points into.
            if (headerHere) current = &out.back();
            if (IsHandlerStart()) {
                if (!allowParts)
                    return Fail(Peek().pos, "a handler (" + Peek().text +
                                                ") belongs to a button or a placed clip, not to a frame script");
                ScriptPart part;
                part.kind = ScriptPart::Kind::Handler;
                part.pos = Peek().pos;
                if (!Handler(part.handler)) return false;
                out.push_back(std::move(part));
                current = nullptr;
                continue;
            }
            // Code before any header, or after a handler, opens a part with the default kind.
            if (!current) {
                ScriptPart part;
                part.pos = Peek().pos;
                out.push_back(std::move(part));
                current = &out.back();
            }
            if (!Statement(current->body)) return false;
        }
        // Headers after the last statement still name (empty) frame scripts.
        while (allowParts && nextHeader < lex_.frameHeaders.size()) {
            const FrameHeaderMark& h = lex_.frameHeaders[nextHeader++];
            ScriptPart part;
            part.kind = ScriptPart::Kind::Frame;
            part.frame = h.frame;
            part.init = h.init;
            part.pos = h.pos;
            out.push_back(std::move(part));
        }
        return true;
    }

private:
    LexResult lex_;
    CompileError& error_;
    // Index of the current token; it never goes past the final End token.
    size_t pos_ = 0;
    // Current depth of parse calls, raised and lowered by Nest.
    int nesting_ = 0;
    // Set by the first Fail so that later failures met while unwinding keep the first message.
    bool failed_ = false;
    // Filled by Import and read by Primary and Resolve; a later import of the same short name
    // replaces the earlier one.
    std::map<std::string, std::vector<std::string>> imports_; // short class name -> its path

    // ---- tokens

    const Token& Peek(size_t ahead = 0) const {
        // Reading past the end clamps to the last token, which the lexer always makes an End
        // token.
        const size_t i = std::min(pos_ + ahead, lex_.tokens.size() - 1);
        return lex_.tokens[i];
    }
    bool AtEnd() const { return Peek().kind == TokenKind::End; }
    const Token& Next() {
        const Token& t = Peek();
        // The cursor stops at the End token, so repeated Next calls at the end keep returning it.
        if (pos_ + 1 < lex_.tokens.size()) ++pos_;
        return t;
    }
    bool IsPunct(std::string_view p, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Punct && t.text == p;
    }
    bool IsWord(std::string_view w, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Name && t.text == w;
    }
    bool Accept(std::string_view p) {
        if (!IsPunct(p)) return false;
        Next();
        return true;
    }
    // Always returns false, which lets callers write "return Fail(...), nullptr" in methods that
    // return nodes.
    bool Fail(SourcePos pos, std::string message) {
        if (!failed_) {
            error_.pos = pos;
            error_.message = std::move(message);
            failed_ = true;
        }
        return false;
    }
    static std::string Describe(const Token& t) {
        switch (t.kind) {
            case TokenKind::End: return "the end of the script";
            case TokenKind::String: return "a string";
            case TokenKind::Number: return "the number " + t.text;
            default: return "'" + t.text + "'";
        }
    }
    bool Expect(std::string_view p) {
        if (Accept(p)) return true;
        return Fail(Peek().pos, "expected '" + std::string(p) + "' but found " + Describe(Peek()));
    }
    // A statement ends at ';', or without one before '}', the end or a new line.
    bool EndStatement() {
        // Like JavaScript, "x = 1" and "y = 2" on separate lines need no ';', but "x = 1 y = 2" on
        // one line fails at y.
        if (Accept(";")) return true;
        if (IsPunct("}") || AtEnd() || Peek().newlineBefore) return true;
        return Fail(Peek().pos, "expected ';' but found " + Describe(Peek()));
    }
    // Takes a Name token that IsKeyword does not reject; the error names what was expected, such
    // as "a variable name".
    bool Identifier(std::string& out, const char* what) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Name || IsKeyword(t.text))
            return Fail(t.pos, std::string("expected ") + what + " but found " + Describe(t));
        out = Next().text;
        return true;
    }
    // ": Type" after a name or a parameter list, ignored.
    bool SkipType() {
        // Accepts ": *" or a dotted type such as ": a.b.C" and discards it; with no ':' it
        // consumes nothing.
        if (!Accept(":")) return true;
        if (Accept("*")) return true;
        std::string part;
        if (Peek().kind != TokenKind::Name)
            return Fail(Peek().pos, "expected a type name but found " + Describe(Peek()));
        Next();
        while (IsPunct(".") && Peek(1).kind == TokenKind::Name) {
            Next();
            Next();
        }
        return true;
    }

    // Scope guard around each recursive parse call. ok is false once the depth passes
    // kMaxParseNesting, and the destructor lowers the count in every case, so it stays balanced
    // when parsing fails.
    struct Nest {
        Parser& p;
        bool ok;
        explicit Nest(Parser& parser) : p(parser), ok(++parser.nesting_ <= kMaxParseNesting) {
            if (!ok) p.Fail(p.Peek().pos, "nesting too deep");
        }
        ~Nest() { --p.nesting_; }
    };

    // ---- nodes

    NodePtr Make(NodeKind kind, SourcePos pos, std::vector<NodePtr> kids = {}, std::string text = {}) {
        // A node's depth is one more than its deepest child, so a leaf is 1 and "a + b" is 2. A
        // node over kMaxTreeDepth is dropped with an error.
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->pos = pos;
        n->text = std::move(text);
        n->kids = std::move(kids);
        uint32_t d = 0;
        for (const NodePtr& k : n->kids) d = std::max(d, k->depth);
        n->depth = d + 1;
        if (n->depth > kMaxTreeDepth) {
            Fail(pos, "expression nested too deep");
            return nullptr;
        }
        return n;
    }
    // Zero for an empty list.
    static uint32_t BodyDepth(const StmtList& body) {
        uint32_t d = 0;
        for (const StmtPtr& s : body) d = std::max(d, s->depth);
        return d;
    }
    // Sets the statement's depth to one more than the deepest of its expressions, its nested
    // bodies and any function body, so deep statements hit the same limit as deep expressions.
    bool Finish(Stmt& s) {
        uint32_t d = 0;
        auto node = [&](const NodePtr& n) {
            if (n) d = std::max(d, n->depth);
        };
        node(s.expr);
        node(s.target);
        node(s.update);
        if (s.init) d = std::max(d, s.init->depth);
        for (const NodePtr& n : s.list) node(n);
        for (const VarDecl& v : s.vars) node(v.init);
        if (s.function) d = std::max(d, BodyDepth(s.function->body));
        d = std::max({d, BodyDepth(s.body), BodyDepth(s.elseBody), BodyDepth(s.catchBody), BodyDepth(s.finallyBody)});
        for (const SwitchCase& c : s.cases) {
            node(c.test);
            d = std::max(d, BodyDepth(c.body));
        }
        s.depth = d + 1;
        if (s.depth > kMaxTreeDepth) return Fail(s.pos, "statements nested too deep");
        return true;
    }
    // depth is left unset here; Finish fills it once the statement is complete.
    StmtPtr NewStmt(StmtKind kind, SourcePos pos) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->pos = pos;
        return s;
    }
    // A dotted path as nested member nodes: a.b.C.
    NodePtr PathNode(const std::vector<std::string>& path, SourcePos pos) {
        // For {"a", "b", "C"} this builds Member(Member(Name a, String "b"), String "C"); it stops
        // early if Make fails.
        NodePtr n = Make(NodeKind::Name, pos, {}, path[0]);
        for (size_t i = 1; i < path.size() && n; ++i)
            n = Make(NodeKind::Member, pos, Kids(std::move(n), StringNode(path[i], pos)));
        return n;
    }
    NodePtr StringNode(std::string text, SourcePos pos) { return Make(NodeKind::String, pos, {}, std::move(text)); }
    static std::vector<NodePtr> Kids(NodePtr a, NodePtr b) {
        std::vector<NodePtr> v;
        v.push_back(std::move(a));
        v.push_back(std::move(b));
        return v;
    }

    // ---- expressions

    NodePtr Expression() {
        // A Sequence node is built only when a comma follows the first item, so a lone expression
        // comes back unwrapped; its position is that of the first token.
        const SourcePos pos = Peek().pos;
        NodePtr first = Assignment();
        if (!first || !IsPunct(",")) return first;
        std::vector<NodePtr> items;
        items.push_back(std::move(first));
        while (Accept(",")) {
            NodePtr next = Assignment();
            if (!next) return nullptr;
            items.push_back(std::move(next));
        }
        return Make(NodeKind::Sequence, pos, std::move(items));
    }

    // Right operands recurse into Assignment, so "a = b = c" becomes Assign(a, Assign(b, c)). The
    // operator spelling such as "+=" is kept as the node's text.
    NodePtr Assignment() {
        Nest nest(*this);
        if (!nest.ok) return nullptr;
        NodePtr left = Conditional();
        if (!left) return nullptr;
        const Token& t = Peek();
        if (t.kind != TokenKind::Punct) return left;
        for (std::string_view op : kAssignOps) {
            if (t.text != op) continue;
            const SourcePos pos = t.pos;
            // Only a Name or a Member can be assigned; "f() = 1" fails at the operator.
            if (left->kind != NodeKind::Name && left->kind != NodeKind::Member)
                return Fail(pos, "the left side of '" + t.text + "' cannot be assigned"), nullptr;
            Next();
            NodePtr right = Assignment();
            if (!right) return nullptr;
            return Make(NodeKind::Assign, pos, Kids(std::move(left), std::move(right)), std::string(op));
        }
        return left;
    }

    // Both branches are full assignments, so "c ? x = 1 : y = 2" parses. The node sits at the '?'
    // with kids condition, then value, else value.
    NodePtr Conditional() {
        NodePtr cond = Binary(1);
        if (!cond || !IsPunct("?")) return cond;
        const SourcePos pos = Next().pos;
        NodePtr a = Assignment();
        if (!a || !Expect(":")) return nullptr;
        NodePtr b = Assignment();
        if (!b) return nullptr;
        std::vector<NodePtr> kids;
        kids.push_back(std::move(cond));
        kids.push_back(std::move(a));
        kids.push_back(std::move(b));
        return Make(NodeKind::Conditional, pos, std::move(kids));
    }

    // Zero means no binary operator here. A word operator at the start of a line is left for the
    // next statement rather than joined to the line before.
    int BinaryPrecedenceHere() const {
        const Token& t = Peek();
        if (t.kind == TokenKind::Name && (!IsWordOperator(t.text) || t.newlineBefore)) return 0;
        if (t.kind != TokenKind::Punct && t.kind != TokenKind::Name) return 0;
        for (const BinaryOp& op : kBinary)
            if (op.text == t.text) return op.precedence;
        return 0;
    }

    // Precedence climbing. The right side is parsed at p + 1, so operators of equal precedence
    // group to the left. For "a - b - c", the first right side stops before the second '-' (9 <
    // 10), giving (a - b), and the loop then adds - c. In "a + b * c" the right side takes "b * c"
    // whole.
    NodePtr Binary(int minPrecedence) {
        NodePtr left = Unary();
        while (left) {
            const int p = BinaryPrecedenceHere();
            if (p == 0 || p < minPrecedence) break;
            const Token& opTok = Next();
            const std::string op = opTok.text;
            const SourcePos pos = opTok.pos;
            NodePtr right;
            {
                Nest nest(*this);
                if (!nest.ok) return nullptr;
                right = Binary(p + 1);
            }
            if (!right) return nullptr;
            // Only "&&" and "||" become Logical nodes; their word forms "and" and "or" stay Binary
            // nodes with the word as text.
            const NodeKind kind = (op == "&&" || op == "||") ? NodeKind::Logical : NodeKind::Binary;
            left = Make(kind, pos, Kids(std::move(left), std::move(right)), op);
        }
        return left;
    }

    // Reads prefix operators, each applying to a full unary operand, then a call or member chain
    // with an optional postfix ++/--.
    NodePtr Unary() {
        Nest nest(*this);
        if (!nest.ok) return nullptr;
        const Token& t = Peek();
        const SourcePos pos = t.pos;
        if (t.kind == TokenKind::Punct && (t.text == "!" || t.text == "-" || t.text == "+" || t.text == "~")) {
            const std::string op = Next().text;
            NodePtr x = Unary();
            if (!x) return nullptr;
            // -5 is a number, not a subtraction.
            if (op == "-" && x->kind == NodeKind::Number) {
                x->number = -x->number;
                x->pos = pos;
                return x;
            }
            std::vector<NodePtr> kids;
            kids.push_back(std::move(x));
            return Make(NodeKind::Unary, pos, std::move(kids), op);
        }
        if (t.kind == TokenKind::Name && (t.text == "typeof" || t.text == "void" || t.text == "delete")) {
            const std::string op = Next().text;
            NodePtr x = Unary();
            if (!x) return nullptr;
            // eval(x) counts as a delete target; a Call's kids are the callee and then its
            // arguments, so size 2 means exactly one argument.
            const bool evalCall = x->kind == NodeKind::Call && x->kids.size() == 2 &&
                                  x->kids[0]->kind == NodeKind::Name && x->kids[0]->text == "eval";
            if (op == "delete" && x->kind != NodeKind::Name && x->kind != NodeKind::Member && !evalCall)
                return Fail(pos, "delete needs a variable or a member"), nullptr;
            std::vector<NodePtr> kids;
            kids.push_back(std::move(x));
            return Make(NodeKind::Unary, pos, std::move(kids), op);
        }
        if (t.kind == TokenKind::Punct && (t.text == "++" || t.text == "--")) {
            const std::string op = Next().text;
            NodePtr x = Unary();
            if (!x) return nullptr;
            if (x->kind != NodeKind::Name && x->kind != NodeKind::Member)
                return Fail(pos, "'" + op + "' needs a variable or a member"), nullptr;
            std::vector<NodePtr> kids;
            kids.push_back(std::move(x));
            return Make(NodeKind::Prefix, pos, std::move(kids), op);
        }
        NodePtr x = CallOrMember(false);
        if (!x) return nullptr;
        // A ++ or -- after a line break is not read as postfix, so "a" and "++b" on two lines stay
        // two statements.
        if ((IsPunct("++") || IsPunct("--")) && !Peek().newlineBefore) {
            if (x->kind != NodeKind::Name && x->kind != NodeKind::Member)
                return Fail(Peek().pos, "'" + Peek().text + "' needs a variable or a member"), nullptr;
            const Token& op = Next();
            std::vector<NodePtr> kids;
            kids.push_back(std::move(x));
            return Make(NodeKind::Postfix, op.pos, std::move(kids), op.text);
        }
        return x;
    }

    // Appends arguments after the kids already in out, so the callee stays at index 0. A trailing
    // comma such as "f(a,)" fails.
    bool Arguments(std::vector<NodePtr>& out) {
        if (!Expect("(")) return false;
        if (Accept(")")) return true;
        while (true) {
            NodePtr a = Assignment();
            if (!a) return false;
            out.push_back(std::move(a));
            if (Accept(")")) return true;
            if (!Expect(",")) return false;
        }
    }

    // Member accesses and calls after a primary; `noCalls` for the constructor of new.
    NodePtr CallOrMember(bool noCalls) {
        Nest nest(*this);
        if (!nest.ok) return nullptr;
        NodePtr x;
        // The constructor is parsed with noCalls, so in "new a.B(1)" the "(1)" becomes the New
        // node's arguments and not a call on a.B. The loop below still allows "new A().x".
        if (IsWord("new")) {
            const SourcePos pos = Next().pos;
            NodePtr ctor = CallOrMember(true);
            if (!ctor) return nullptr;
            std::vector<NodePtr> kids;
            kids.push_back(std::move(ctor));
            if (IsPunct("(") && !Arguments(kids)) return nullptr;
            x = Make(NodeKind::New, pos, std::move(kids));
        } else {
            x = Primary();
        }
        while (x) {
            if (IsPunct(".")) {
                Next();
                const Token& n = Peek();
                if (n.kind != TokenKind::Name)
                    return Fail(n.pos, "expected a member name but found " + Describe(n)), nullptr;
                Next();
                // The member's position is that of the name after the dot; its key is a String
                // node like the keys of a[...].
                x = Make(NodeKind::Member, n.pos, Kids(std::move(x), StringNode(n.text, n.pos)));
            } else if (IsPunct("[")) {
                const SourcePos pos = Next().pos;
                NodePtr key = Expression();
                if (!key || !Expect("]")) return nullptr;
                x = Make(NodeKind::Member, pos, Kids(std::move(x), std::move(key)));
            } else if (IsPunct("(") && !noCalls) {
                const SourcePos pos = Peek().pos;
                std::vector<NodePtr> kids;
                kids.push_back(std::move(x));
                if (!Arguments(kids)) return nullptr;
                x = Make(NodeKind::Call, pos, std::move(kids));
            } else {
                break;
            }
        }
        return x;
    }

    // Reads one operand: a literal, a parenthesized expression, an array or object literal, a
    // function expression, or a name.
    NodePtr Primary() {
        const Token& t = Peek();
        const SourcePos pos = t.pos;
        switch (t.kind) {
            case TokenKind::Number: {
                NodePtr n = Make(NodeKind::Number, pos);
                n->number = Next().number;
                return n;
            }
            case TokenKind::String: return StringNode(Next().text, pos);
            case TokenKind::End: return Fail(pos, "expected an expression but found the end of the script"), nullptr;
            case TokenKind::Punct:
                if (t.text == "(") {
                    Next();
                    NodePtr e = Expression();
                    if (!e || !Expect(")")) return nullptr;
                    // No node is made for the parentheses; the inner node keeps a parenthesized
                    // flag.
                    e->parenthesized = true;
                    return e;
                }
                if (t.text == "[") return ArrayLiteral();
                if (t.text == "{") return ObjectLiteral();
                return Fail(pos, "expected an expression but found " + Describe(t)), nullptr;
            case TokenKind::Name: break;
        }
        const std::string& w = t.text;
        if (w == "true" || w == "false") {
            NodePtr n = Make(NodeKind::Boolean, pos);
            n->boolean = Next().text == "true";
            return n;
        }
        if (w == "null") return Next(), Make(NodeKind::Null, pos);
        if (w == "undefined") return Next(), Make(NodeKind::Undefined, pos);
        // NaN and Infinity are numbers, but NaN.x reads the global by its name.
        if ((w == "NaN" || w == "Infinity") && !IsPunct(".", 1)) {
            NodePtr n = Make(NodeKind::Number, pos);
            n->number = Next().text == "NaN" ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
            return n;
        }
        if (w == "function") return FunctionExpression();
        if (w == "this" || w == "super") return Make(NodeKind::Name, pos, {}, Next().text);
        if (IsKeyword(w)) return Fail(pos, "unexpected '" + w + "'"), nullptr;
        Next();
        auto imported = imports_.find(w);
        // A short name brought in by import stands for its full path, so after "import a.b.C", "C"
        // parses as a.b.C.
        if (imported != imports_.end()) return PathNode(imported->second, pos);
        return Make(NodeKind::Name, pos, {}, w);
    }

    // Every slot needs a value; "[1,,2]" and a trailing comma fail.
    NodePtr ArrayLiteral() {
        const SourcePos pos = Next().pos;
        std::vector<NodePtr> items;
        if (!Accept("]")) {
            while (true) {
                NodePtr e = Assignment();
                if (!e) return nullptr;
                items.push_back(std::move(e));
                if (Accept("]")) break;
                if (!Expect(",")) return nullptr;
            }
        }
        return Make(NodeKind::Array, pos, std::move(items));
    }

    // The kids alternate key and value. Each key is a String node, and a numeric key takes the
    // text NumberText gives for its value.
    NodePtr ObjectLiteral() {
        const SourcePos pos = Next().pos;
        std::vector<NodePtr> items;
        if (!Accept("}")) {
            while (true) {
                const Token& k = Peek();
                std::string key;
                if (k.kind == TokenKind::Name || k.kind == TokenKind::String) key = k.text;
                else if (k.kind == TokenKind::Number) key = NumberText(k.number);
                else return Fail(k.pos, "expected a property name but found " + Describe(k)), nullptr;
                Next();
                if (!Expect(":")) return nullptr;
                NodePtr v = Assignment();
                if (!v) return nullptr;
                items.push_back(StringNode(key, k.pos));
                items.push_back(std::move(v));
                if (Accept("}")) break;
                if (!Expect(",")) return nullptr;
            }
        }
        return Make(NodeKind::Object, pos, std::move(items));
    }

    // function (a, b) { ... } after "function"; a name is allowed and ignored in an expression.
    bool FunctionRest(FunctionDef& f) {
        if (!Expect("(")) return false;
        if (!Accept(")")) {
            while (true) {
                std::string p;
                if (!Identifier(p, "a parameter name")) return false;
                if (!SkipType()) return false;
                f.parameters.push_back(std::move(p));
                if (Accept(")")) break;
                if (!Expect(",")) return false;
            }
        }
        if (!SkipType()) return false;
        return Block(f.body);
    }

    // A name after "function" is read and dropped. A Function node has no kids, so its depth is
    // set from the body, which makes nested functions count toward kMaxTreeDepth.
    NodePtr FunctionExpression() {
        const SourcePos pos = Next().pos;
        auto f = std::make_shared<FunctionDef>();
        f->pos = pos;
        if (Peek().kind == TokenKind::Name && !IsPunct("(")) Next();
        if (!FunctionRest(*f)) return nullptr;
        NodePtr n = Make(NodeKind::Function, pos);
        if (!n) return nullptr;
        n->depth = BodyDepth(f->body) + 1;
        if (n->depth > kMaxTreeDepth) return Fail(pos, "function nested too deep"), nullptr;
        n->function = std::move(f);
        return n;
    }

    // ---- statements

    bool Block(StmtList& out) {
        if (!Expect("{")) return false;
        while (!Accept("}")) {
            if (AtEnd()) return Fail(Peek().pos, "expected '}' but found the end of the script");
            if (!Statement(out)) return false;
        }
        return true;
    }

    // A block or one statement, as the body of if, while, ...
    bool Body(StmtList& out) {
        if (IsPunct("{")) return Block(out);
        return Statement(out);
    }

    // name ( ... ) { — a statement word used as a block header, not a call.
    bool HeaderBlockFollows() const {
        if (!IsPunct("(", 1)) return false;
        // Headers are short; looking further would make long sources slow.
        constexpr size_t kLookahead = 512;
        int depth = 0;
        for (size_t k = pos_ + 1; k < lex_.tokens.size() && k < pos_ + kLookahead; ++k) {
            const Token& t = lex_.tokens[k];
            if (t.kind == TokenKind::End) return false;
            if (t.kind != TokenKind::Punct) continue;
            if (t.text == "(") ++depth;
            if (t.text == ")" && --depth == 0)
                return k + 1 < lex_.tokens.size() && lex_.tokens[k + 1].kind == TokenKind::Punct &&
                       lex_.tokens[k + 1].text == "{";
        }
        return false;
    }
    bool IsHandlerStart() const { return (IsWord("on") || IsWord("onClipEvent")) && HeaderBlockFollows(); }

    // StatementInner may add no statements (a bare ';' or an import), one, or several (a lowered
    // class); each new one is finished and depth-checked here.
    bool Statement(StmtList& out) {
        Nest nest(*this);
        if (!nest.ok) return false;
        const size_t before = out.size();
        if (!StatementInner(out)) return false;
        for (size_t i = before; i < out.size(); ++i)
            if (!Finish(*out[i])) return false;
        return true;
    }

    bool StatementInner(StmtList& out) {
        const Token& t = Peek();
        const SourcePos pos = t.pos;
        if (t.kind == TokenKind::Punct) {
            if (t.text == "{") {
                StmtPtr s = NewStmt(StmtKind::Block, pos);
                if (!Block(s->body)) return false;
                out.push_back(std::move(s));
                return true;
            }
            if (t.text == ";") {
                Next();
                return true;
            }
        }
        if (t.kind == TokenKind::Name) {
            const std::string& w = t.text;
            if (w == "var") {
                Next();
                StmtPtr s = NewStmt(StmtKind::Var, pos);
                if (!VarList(*s) || !EndStatement()) return false;
                out.push_back(std::move(s));
                return true;
            }
            // Only "function" followed by a name is a declaration; "function (" falls through and
            // is parsed as an expression statement.
            if (w == "function" && Peek(1).kind == TokenKind::Name) {
                Next();
                auto f = std::make_shared<FunctionDef>();
                f->pos = pos;
                if (!Identifier(f->name, "a function name") || !FunctionRest(*f)) return false;
                StmtPtr s = NewStmt(StmtKind::FunctionDecl, pos);
                s->function = std::move(f);
                out.push_back(std::move(s));
                return true;
            }
            if (w == "if") return If(out);
            if (w == "while") {
                Next();
                StmtPtr s = NewStmt(StmtKind::While, pos);
                if (!Condition(s->expr) || !Body(s->body)) return false;
                out.push_back(std::move(s));
                return true;
            }
            if (w == "do") {
                Next();
                StmtPtr s = NewStmt(StmtKind::DoWhile, pos);
                if (!Body(s->body)) return false;
                if (!IsWord("while")) return Fail(Peek().pos, "expected 'while' but found " + Describe(Peek()));
                Next();
                if (!Condition(s->expr) || !EndStatement()) return false;
                out.push_back(std::move(s));
                return true;
            }
            if (w == "for") return For(out);
            if (w == "switch") return Switch(out);
            if (w == "break" || w == "continue") {
                Next();
                out.push_back(NewStmt(w == "break" ? StmtKind::Break : StmtKind::Continue, pos));
                return EndStatement();
            }
            if (w == "return") {
                Next();
                StmtPtr s = NewStmt(StmtKind::Return, pos);
                // An expression is read only if it starts on the same line, so "return" and "x" on
                // two lines return nothing, and x starts a new statement.
                if (!IsPunct(";") && !IsPunct("}") && !AtEnd() && !Peek().newlineBefore) {
                    s->expr = Expression();
                    if (!s->expr) return false;
                }
                out.push_back(std::move(s));
                return EndStatement();
            }
            if (w == "throw") {
                Next();
                StmtPtr s = NewStmt(StmtKind::Throw, pos);
                s->expr = Expression();
                if (!s->expr) return false;
                out.push_back(std::move(s));
                return EndStatement();
            }
            if (w == "try") return Try(out);
            // "with" is always a block statement, but tellTarget and ifFrameLoaded are only when a
            // block follows their parentheses; otherwise they parse as ordinary calls.
            if (w == "with" || ((w == "tellTarget" || w == "ifFrameLoaded") && HeaderBlockFollows())) {
                Next();
                StmtPtr s = NewStmt(w == "with"         ? StmtKind::With
                                    : w == "tellTarget" ? StmtKind::TellTarget
                                                        : StmtKind::IfFrameLoaded,
                                    pos);
                if (!Condition(s->expr) || !Body(s->body)) return false;
                out.push_back(std::move(s));
                return true;
            }
            if (w == "import") return Import();
            if (w == "class" || w == "interface" ||
                ((w == "dynamic" || w == "intrinsic") && (IsWord("class", 1) || IsWord("interface", 1))))
                return Class(out);
            // Handlers are taken only by Script at the top level, so one met here is nested inside
            // other code.
            if (IsHandlerStart()) return Fail(pos, "a handler can stand only at the top of a script item");
        }
        // An expression, or the "X extends Y;" / "X implements A, B;" lines the decompiler prints.
        NodePtr e = Expression();
        if (!e) return false;
        // "X extends Y;" keeps X as target and Y as expr; "X implements A, B;" keeps the list in
        // list.
        if (IsWord("extends") || IsWord("implements")) {
            const bool ext = Next().text == "extends";
            StmtPtr s = NewStmt(ext ? StmtKind::Extends : StmtKind::Implements, pos);
            s->target = std::move(e);
            if (ext) {
                s->expr = Assignment();
                if (!s->expr) return false;
            } else {
                do {
                    NodePtr i = Assignment();
                    if (!i) return false;
                    s->list.push_back(std::move(i));
                } while (Accept(","));
            }
            out.push_back(std::move(s));
            return EndStatement();
        }
        StmtPtr s = NewStmt(StmtKind::Expr, pos);
        s->expr = std::move(e);
        out.push_back(std::move(s));
        return EndStatement();
    }

    bool Condition(NodePtr& out) {
        if (!Expect("(")) return false;
        out = Expression();
        return out && Expect(")");
    }

    // Reads "a:T = 1, b" into one VarDecl each; a variable without '=' has a null init.
    bool VarList(Stmt& s) {
        do {
            VarDecl d;
            d.pos = Peek().pos;
            if (!Identifier(d.name, "a variable name") || !SkipType()) return false;
            if (Accept("=")) {
                d.init = Assignment();
                if (!d.init) return false;
            }
            s.vars.push_back(std::move(d));
        } while (Accept(","));
        return true;
    }

    bool If(StmtList& out) {
        StmtPtr s = NewStmt(StmtKind::If, Next().pos);
        if (!Condition(s->expr) || !Body(s->body)) return false;
        // The inner Body parses first, so an else goes with the nearest if.
        if (IsWord("else")) {
            Next();
            if (!Body(s->elseBody)) return false;
        }
        out.push_back(std::move(s));
        return true;
    }

    bool For(StmtList& out) {
        const SourcePos pos = Next().pos;
        if (!Expect("(")) return false;
        // for (var k in o), for (k in o), for (o.p in x)
        if (IsWord("var") && Peek(1).kind == TokenKind::Name) {
            size_t k = 2;
            if (IsPunct(":", k)) {
                k += 2;
                while (IsPunct(".", k)) k += 2;
            }
            if (IsWord("in", k)) {
                Next();
                StmtPtr s = NewStmt(StmtKind::ForIn, pos);
                s->declares = true;
                std::string name;
                const SourcePos npos = Peek().pos;
                if (!Identifier(name, "a variable name") || !SkipType()) return false;
                Next(); // in
                s->target = Make(NodeKind::Name, npos, {}, name);
                return ForInRest(std::move(s), out);
            }
        }
        StmtPtr init;
        if (IsWord("var")) {
            init = NewStmt(StmtKind::Var, Next().pos);
            if (!VarList(*init)) return false;
        } else if (!IsPunct(";")) {
            const SourcePos ipos = Peek().pos;
            NodePtr e = Expression();
            if (!e) return false;
            // An expression followed by "in" becomes the loop variable of a for-in, so "for (o.p
            // in x)" assigns each key to o.p.
            if (IsWord("in")) {
                if (e->kind != NodeKind::Name && e->kind != NodeKind::Member)
                    return Fail(ipos, "the variable of a for-in loop cannot be assigned");
                Next();
                StmtPtr s = NewStmt(StmtKind::ForIn, pos);
                s->target = std::move(e);
                return ForInRest(std::move(s), out);
            }
            init = NewStmt(StmtKind::Expr, ipos);
            init->expr = std::move(e);
        }
        // The init statement does not pass through Statement, so its depth is finished here.
        if (init && !Finish(*init)) return false;
        StmtPtr s = NewStmt(StmtKind::For, pos);
        s->init = std::move(init);
        if (!Expect(";")) return false;
        if (!IsPunct(";")) {
            s->expr = Expression();
            if (!s->expr) return false;
        }
        if (!Expect(";")) return false;
        if (!IsPunct(")")) {
            s->update = Expression();
            if (!s->update) return false;
        }
        if (!Expect(")") || !Body(s->body)) return false;
        out.push_back(std::move(s));
        return true;
    }

    bool ForInRest(StmtPtr s, StmtList& out) {
        s->expr = Expression();
        if (!s->expr || !Expect(")") || !Body(s->body)) return false;
        out.push_back(std::move(s));
        return true;
    }

    // Cases keep source order, and each body runs until the next case, default or '}'. A second
    // default fails.
    bool Switch(StmtList& out) {
        StmtPtr s = NewStmt(StmtKind::Switch, Next().pos);
        if (!Condition(s->expr) || !Expect("{")) return false;
        bool seenDefault = false;
        while (!Accept("}")) {
            SwitchCase c;
            c.pos = Peek().pos;
            if (IsWord("case")) {
                Next();
                c.test = Expression();
                if (!c.test) return false;
            } else if (IsWord("default")) {
                if (seenDefault) return Fail(c.pos, "a switch has one default");
                seenDefault = true;
                Next();
            } else {
                return Fail(c.pos, "expected 'case', 'default' or '}' but found " + Describe(Peek()));
            }
            if (!Expect(":")) return false;
            while (!IsWord("case") && !IsWord("default") && !IsPunct("}")) {
                if (AtEnd()) return Fail(Peek().pos, "expected '}' but found the end of the script");
                if (!Statement(c.body)) return false;
            }
            s->cases.push_back(std::move(c));
        }
        out.push_back(std::move(s));
        return true;
    }

    // Needs at least one catch or a finally. Catches are checked in order, and none may follow one
    // that takes every type.
    bool Try(StmtList& out) {
        StmtPtr s = NewStmt(StmtKind::Try, Next().pos);
        if (!Block(s->body)) return false;
        bool any = false;
        std::vector<CatchClause> clauses;
        while (IsWord("catch")) {
            CatchClause c;
            c.pos = Next().pos;
            any = true;
            if (!clauses.empty() && clauses.back().type.empty())
                return Fail(c.pos, "this catch is never reached: the one before catches everything");
            if (!Expect("(") || !Identifier(c.name, "a variable name")) return false;
            // "e:*" is taken like an untyped catch, because c.type stays empty.
            if (Accept(":") && !Accept("*") && !DottedPath(c.type)) return false;
            if (!Expect(")") || !Block(c.body)) return false;
            clauses.push_back(std::move(c));
        }
        if (!clauses.empty()) LowerCatches(*s, clauses);
        if (IsWord("finally")) {
            Next();
            any = true;
            s->hasFinally = true;
            if (!Block(s->finallyBody)) return false;
        }
        if (!any) return Fail(Peek().pos, "expected 'catch' or 'finally' but found " + Describe(Peek()));
        out.push_back(std::move(s));
        return true;
    }

    struct CatchClause {
        std::string name;
        std::vector<std::string> type; // empty: catches everything
        StmtList body;
        SourcePos pos;
    };
    // Typed catch clauses become one catch that tries each type in turn:
    // if ((e as T) != null) { ... } else ..., and throws the value on when
    // no clause takes it. A clause with another name declares its own.
    void LowerCatches(Stmt& s, std::vector<CatchClause>& clauses) {
        const std::string& name = clauses[0].name;
        s.catchName = name;
        const auto bodyOf = [&](CatchClause& c) {
            StmtList body;
            if (c.name != name) {
                StmtPtr v = NewStmt(StmtKind::Var, c.pos);
                v->vars.push_back({c.name, Make(NodeKind::Name, c.pos, {}, name), c.pos});
                body.push_back(std::move(v));
            }
            for (StmtPtr& st : c.body) body.push_back(std::move(st));
            return body;
        };
        StmtList tail;
        size_t typed = clauses.size();
        if (clauses.back().type.empty()) {
            tail = bodyOf(clauses.back());
            --typed;
        } else {
            StmtPtr t = NewStmt(StmtKind::Throw, clauses.back().pos);
            t->expr = Make(NodeKind::Name, clauses.back().pos, {}, name);
            tail.push_back(std::move(t));
        }
        for (size_t i = typed; i-- > 0;) {
            CatchClause& c = clauses[i];
            NodePtr cast = Make(NodeKind::Binary, c.pos,
                                Kids(Make(NodeKind::Name, c.pos, {}, name), PathNode(c.type, c.pos)), "as");
            StmtPtr test = NewStmt(StmtKind::If, c.pos);
            test->expr = Make(NodeKind::Binary, c.pos, Kids(std::move(cast), Make(NodeKind::Null, c.pos)), "!=");
            test->body = bodyOf(c);
            test->elseBody = std::move(tail);
            tail.clear();
            tail.push_back(std::move(test));
        }
        s.catchBody = std::move(tail);
    }

    // allowStar lets the path end in ".*", stored as a last part "*"; only Import asks for it.
    bool DottedPath(std::vector<std::string>& path, bool allowStar = false) {
        std::string part;
        if (!Identifier(part, "a name")) return false;
        path.push_back(part);
        while (IsPunct(".")) {
            Next();
            if (allowStar && Accept("*")) {
                path.push_back("*");
                return true;
            }
            if (Peek().kind != TokenKind::Name)
                return Fail(Peek().pos, "expected a name but found " + Describe(Peek()));
            path.push_back(Next().text);
        }
        return true;
    }

    bool Import() {
        Next();
        std::vector<std::string> path;
        if (!DottedPath(path, true)) return false;
        // import a.b.C makes C stand for a.b.C; a.b.* names nothing in particular.
        if (path.back() != "*" && path.size() > 1) imports_[path.back()] = path;
        return EndStatement();
    }

    // The class's own path is kept as written, while the superclass and the interfaces are
    // resolved against imports. LowerClass appends the resulting statements to out.
    bool Class(StmtList& out) {
        while (IsWord("dynamic") || IsWord("intrinsic")) Next();
        ClassDef cls;
        cls.pos = Peek().pos;
        cls.isInterface = Next().text == "interface";
        if (!DottedPath(cls.path)) return false;
        if (IsWord("extends")) {
            Next();
            if (!DottedPath(cls.superPath)) return false;
            // Only an interface may name several parents after extends.
            while (cls.isInterface && Accept(",")) {
                cls.interfaces.emplace_back();
                if (!DottedPath(cls.interfaces.back())) return false;
            }
        }
        if (IsWord("implements")) {
            Next();
            do {
                cls.interfaces.emplace_back();
                if (!DottedPath(cls.interfaces.back())) return false;
            } while (Accept(","));
        }
        for (auto* p : {&cls.superPath}) Resolve(*p);
        for (auto& p : cls.interfaces) Resolve(p);
        if (!Expect("{")) return false;
        while (!Accept("}")) {
            if (AtEnd()) return Fail(Peek().pos, "expected '}' but found the end of the script");
            if (!ClassMemberDef(cls)) return false;
        }
        LowerClass(cls, out);
        return true;
    }
    // Only a one-part path is looked up; a dotted path is left as written.
    void Resolve(std::vector<std::string>& path) {
        if (path.size() != 1) return;
        auto it = imports_.find(path[0]);
        if (it != imports_.end()) path = it->second;
    }

    // public and private are read and dropped; static is kept. In "static var a, b", both members
    // are static.
    bool ClassMemberDef(ClassDef& cls) {
        ClassMember m;
        while (IsWord("public") || IsWord("private") || IsWord("static")) {
            if (Next().text == "static") m.isStatic = true;
        }
        m.pos = Peek().pos;
        if (Accept(";")) return true;
        if (IsWord("var")) {
            Next();
            do {
                ClassMember v;
                v.isStatic = m.isStatic;
                v.pos = Peek().pos;
                if (!Identifier(v.name, "a member name") || !SkipType()) return false;
                if (Accept("=")) {
                    v.init = Assignment();
                    if (!v.init) return false;
                }
                cls.members.push_back(std::move(v));
            } while (Accept(","));
            return EndStatement();
        }
        if (!IsWord("function"))
            return Fail(Peek().pos, "expected a member ('var' or 'function') but found " + Describe(Peek()));
        Next();
        m.kind = ClassMember::Kind::Method;
        // get or set marks an accessor only when a name follows, so "function get()" is a method
        // named get.
        if ((IsWord("get") || IsWord("set")) && Peek(1).kind == TokenKind::Name) {
            m.kind = Next().text == "get" ? ClassMember::Kind::Getter : ClassMember::Kind::Setter;
        }
        m.pos = Peek().pos;
        if (!Identifier(m.name, "a method name")) return false;
        auto f = std::make_shared<FunctionDef>();
        f->pos = m.pos;
        if (cls.isInterface) {
            // Interface methods have no body.
            if (!Expect("(")) return false;
            // An interface method's parameters are skipped as a balanced run of parentheses
            // without being read.
            int depth = 1;
            while (depth > 0) {
                if (AtEnd()) return Fail(Peek().pos, "expected ')' but found the end of the script");
                if (IsPunct("(")) ++depth;
                if (IsPunct(")")) --depth;
                Next();
            }
            if (!SkipType()) return false;
            return EndStatement();
        }
        if (!FunctionRest(*f)) return false;
        // The limit is checked with two levels added to the body's own depth.
        if (BodyDepth(f->body) + 2 > kMaxTreeDepth) return Fail(m.pos, "function nested too deep");
        m.function = std::move(f);
        // A non-static plain method named like the last part of the class path becomes the
        // constructor and is not added to the member list.
        if (m.kind == ClassMember::Kind::Method && !m.isStatic && m.name == cls.path.back()) {
            if (cls.constructor) return Fail(m.pos, "a class has one constructor");
            cls.constructor = std::move(m.function);
            return true;
        }
        cls.members.push_back(std::move(m));
        return true;
    }

    // "on(press, release)" takes several button events. "keyPress" needs a quoted key and at most
    // one per handler. "onClipEvent(...)" takes exactly one event from kClipEvents. Each event's
    // name, keyPress included, is added to events.
    bool Handler(HandlerDef& h) {
        h.pos = Peek().pos;
        h.clipEvent = Next().text == "onClipEvent";
        if (!Expect("(")) return false;
        do {
            const Token& e = Peek();
            if (e.kind != TokenKind::Name) return Fail(e.pos, "expected an event name but found " + Describe(e));
            Next();
            if (h.clipEvent) {
                if (std::find(std::begin(kClipEvents), std::end(kClipEvents), e.text) == std::end(kClipEvents))
                    return Fail(e.pos, "unknown clip event '" + e.text + "'");
                if (!h.events.empty()) return Fail(e.pos, "onClipEvent takes one event");
            } else if (e.text == "keyPress") {
                const Token& k = Peek();
                if (k.kind != TokenKind::String) return Fail(k.pos, "keyPress needs a key in quotes");
                Next();
                uint8_t code = 0;
                for (const KeyName& kn : kKeys)
                    if (kn.name == k.text) code = kn.code;
                // A key not in kKeys may be one printable ASCII character, whose byte is its code;
                // code 0 means no key was found.
                if (code == 0 && k.text.size() == 1 && static_cast<unsigned char>(k.text[0]) >= 0x20 &&
                    static_cast<unsigned char>(k.text[0]) < 0x80)
                    code = static_cast<uint8_t>(k.text[0]);
                if (code == 0) return Fail(k.pos, "unknown key " + QuotedString(k.text));
                if (h.keyCode != 0) return Fail(k.pos, "a handler takes one key");
                h.keyCode = code;
            } else if (std::find(std::begin(kButtonEvents), std::end(kButtonEvents), e.text) ==
                       std::end(kButtonEvents)) {
                return Fail(e.pos, "unknown button event '" + e.text + "'");
            }
            h.events.push_back(e.text);
        } while (Accept(","));
        if (!Expect(")")) return false;
        return Block(h.body);
    }
};

} // namespace

// A lexing error stops before parsing. On any failure out is left empty, and error holds the first
// problem found.
bool ParseScript(std::string_view source, bool allowParts, std::vector<ScriptPart>& out, CompileError& error) {
    out.clear();
    LexResult lex;
    if (!Lex(source, lex, error)) return false;
    Parser parser(std::move(lex), error);
    if (!parser.Script(allowParts, out)) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace tarnel::as2::compile

/*
 * Builds statement nodes, tidies statement trees and prints them as ActionScript text. Tidying
 * first folds with-scope markers into with bodies, then recurses into every nested list. It drops
 * trailing continues from loop bodies, lifts an else after a branch that ends abruptly, and
 * negates ifs whose then-branch is empty. TidyLoopBody and TidyBody add a last pass on the
 * outermost list, and PrintStatements writes tab-indented lines until the output passes a size
 * cap.
 */
#include "engine/as3/as3_statements.h"

#include <algorithm>
#include <cctype>

namespace tarnel::as3 {

Stmt ExprStmt(ExprPtr e) {
    Stmt s;
    s.kind = StmtKind::Expression;
    s.expr = std::move(e);
    return s;
}

Stmt CommentStmt(std::string text) {
    Stmt s;
    s.kind = StmtKind::Comment;
    s.text = std::move(text);
    return s;
}

bool EndsAbruptly(const StmtList& list) {
    if (list.empty()) return false;
    const Stmt& last = list.back();
    switch (last.kind) {
        case StmtKind::Return:
        case StmtKind::Throw:
        case StmtKind::Break:
        case StmtKind::Continue: return true;
        // With no else, control can fall past the if, so only an if/else whose branches both end
        // abruptly counts.
        case StmtKind::If: return !last.elseBody.empty() && EndsAbruptly(last.body) && EndsAbruptly(last.elseBody);
        default: return false;
    }
}

// Looks at the truncated flag of each statement's own expression, for-updates and case labels, and
// recurses through body, else, init, finally, case and catch lists; it does not descend into
// sub-expressions.
bool AnyTruncated(const StmtList& list) {
    auto cut = [](const ExprPtr& e) { return e && e->truncated; };
    for (const Stmt& s : list) {
        if (cut(s.expr) || AnyTruncated(s.body) || AnyTruncated(s.elseBody) || AnyTruncated(s.init) ||
            AnyTruncated(s.finallyBody))
            return true;
        for (const ExprPtr& u : s.update)
            if (cut(u)) return true;
        for (const SwitchCase& c : s.cases) {
            if (AnyTruncated(c.body)) return true;
            for (const ExprPtr& l : c.labels)
                if (cut(l)) return true;
        }
        for (const CatchClause& c : s.catches)
            if (AnyTruncated(c.body)) return true;
    }
    return false;
}

namespace {

// Removes the unlabelled continues that are the last thing a loop body does.
void DropTrailingContinue(StmtList& list) {
    // Loops because several bare continues can end a list. Labelled continues (text set) are kept,
    // since they name a particular loop.
    while (!list.empty()) {
        Stmt& last = list.back();
        if (last.kind == StmtKind::Continue && last.text.empty()) {
            list.pop_back();
            continue;
        }
        if (last.kind == StmtKind::If) {
            DropTrailingContinue(last.body);
            DropTrailingContinue(last.elseBody);
            if (last.body.empty() && last.elseBody.empty()) {
                ExprPtr cond = last.expr;
                list.pop_back();
                // The test stays as an expression statement when HasEffect says it does something,
                // so a call in the condition still runs.
                if (HasEffect(cond)) list.push_back(ExprStmt(cond));
            } else if (last.body.empty()) {
                last.body = std::move(last.elseBody);
                last.elseBody.clear();
                // if (a) {} else { x(); } becomes an if on the negation of a with x(); as its
                // body.
                last.expr = Negate(last.expr);
            }
        } else if (last.kind == StmtKind::Try) {
            DropTrailingContinue(last.body);
            for (CatchClause& c : last.catches) DropTrailingContinue(c.body);
        }
        return;
    }
}

// Only a valueless return is removed, and it descends only into an if that has an else.
void DropTrailingReturn(StmtList& list) {
    if (list.empty()) return;
    Stmt& last = list.back();
    if (last.kind == StmtKind::Return && !last.expr) {
        list.pop_back();
    } else if (last.kind == StmtKind::If && !last.elseBody.empty()) {
        DropTrailingReturn(last.body);
        DropTrailingReturn(last.elseBody);
    }
}

// The translator marks where a with scope opens and closes; the statements
// between the marks (or to the end of the list, where a path left the scope
// without closing it) become the body of the with.
void FoldWith(StmtList& list) {
    // Scanning backward folds later opens first. By the time an outer open is reached, its inner
    // withs are single With statements with their text cleared and their WithEnd removed.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].kind != StmtKind::With || list[i].text != kWithOpens) continue;
        size_t end = i + 1;
        int open = 0;
        for (; end < list.size(); ++end) {
            if (list[end].kind == StmtKind::With && list[end].text == kWithOpens) ++open;
            // A WithEnd closes this open only when no nested open is pending. If none is found,
            // end reaches the list size and the body runs to the end of the list.
            if (list[end].kind == StmtKind::WithEnd && open-- == 0) break;
        }
        const auto first = list.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        const auto last = list.begin() + static_cast<std::ptrdiff_t>(end);
        list[i].body.assign(std::make_move_iterator(first), std::make_move_iterator(last));
        // The closing WithEnd is erased with the moved statements when one was found; otherwise
        // nothing lies past the body.
        list.erase(first, end < list.size() ? last + 1 : last);
        list[i].text.clear();
    }
    // WithEnd markers left with no opener are dropped.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Stmt& s) { return s.kind == StmtKind::WithEnd; }),
               list.end());
}

void Tidy(StmtList& list, int level) {
    // Recursion stops at nesting level 400, so lists nested deeper are left untidied.
    if (level > 400) return;
    FoldWith(list);
    for (size_t i = 0; i < list.size(); ++i) {
        Stmt& s = list[i];
        // A body is tidied before its own statement is rewritten, so the EndsAbruptly check below
        // sees the already-tidied body.
        Tidy(s.body, level + 1);
        if (s.kind == StmtKind::While || s.kind == StmtKind::DoWhile || s.kind == StmtKind::For ||
            s.kind == StmtKind::ForIn || s.kind == StmtKind::ForEach)
            DropTrailingContinue(s.body);
        Tidy(s.elseBody, level + 1);
        Tidy(s.finallyBody, level + 1);
        for (SwitchCase& c : s.cases) Tidy(c.body, level + 1);
        for (CatchClause& c : s.catches) Tidy(c.body, level + 1);
        if (s.kind == StmtKind::If) {
            // if (c) { ... return; } else { rest }  ->  if (c) { ... return; } rest
            if (!s.elseBody.empty() && EndsAbruptly(s.body)) {
                // The lifted statements follow the if and are visited again by this loop. Their
                // nested lists are tidied a second time, and an if among them can be flattened in
                // turn.
                StmtList rest = std::move(s.elseBody);
                s.elseBody.clear();
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::make_move_iterator(rest.begin()),
                            std::make_move_iterator(rest.end()));
            } else if (s.body.empty() && !s.elseBody.empty()) {
                // if (c) {} else { y } becomes an if on the negation of c whose body is y.
                s.body = std::move(s.elseBody);
                s.elseBody.clear();
                s.expr = Negate(s.expr);
            }
        }
    }
}

// An expression statement that starts with `{` or `function` would be read as
// a block or a function declaration: it takes parentheses.
std::string ExpressionStatement(std::string text) {
    // Only the whole word counts: "function" followed by a letter, digit, _ or $ is an identifier
    // such as functionName(x) and is left bare.
    const bool function =
        text.rfind("function", 0) == 0 &&
        (text.size() == 8 || !(std::isalnum(static_cast<unsigned char>(text[8])) || text[8] == '_' || text[8] == '$'));
    // For example {a:1} prints as ({a:1}); and function () {} prints as (function () {});.
    if (function || (!text.empty() && text[0] == '{')) return "(" + text + ");";
    return text + ";";
}

void Line(std::string& out, int depth, const std::string& text) {
    // A negative depth prints no tabs.
    out.append(static_cast<size_t>(depth < 0 ? 0 : depth), '\t');
    out += text;
    out += '\n';
}

void PrintList(const StmtList& list, int depth, std::string& out, size_t cap);

void Braced(const StmtList& body, int depth, std::string& out, size_t cap) {
    Line(out, depth, "{");
    PrintList(body, depth + 1, out, cap);
    Line(out, depth, "}");
}

std::string ForHead(const Stmt& s, int depth) {
    std::string head = "for (";
    for (size_t i = 0; i < s.init.size(); ++i) {
        const Stmt& in = s.init[i];
        if (i) head += ", ";
        if (in.kind == StmtKind::Var) {
            // Only the first init writes var. Later Var inits join the same declaration, giving
            // for (var i:int = 0, j:int = 9; ...).
            head += (i ? "" : "var ") + in.text + ":" + in.type;
            if (in.expr) head += " = " + PrintExpr(in.expr, depth);
        } else {
            head += PrintExpr(in.expr, depth);
        }
    }
    head += "; ";
    if (s.expr) head += PrintExpr(s.expr, depth);
    head += "; ";
    for (size_t i = 0; i < s.update.size(); ++i) {
        if (i) head += ", ";
        head += PrintExpr(s.update[i], depth);
    }
    return head + ")";
}

void PrintOne(const Stmt& s, int depth, std::string& out, size_t cap) {
    if (!s.label.empty()) Line(out, depth, s.label + ":");
    switch (s.kind) {
        case StmtKind::Expression: Line(out, depth, ExpressionStatement(PrintExpr(s.expr, depth))); return;
        case StmtKind::Var: {
            // An empty type prints as *, the untyped declaration.
            std::string text = "var " + s.text + ":" + (s.type.empty() ? "*" : s.type);
            if (s.expr) text += " = " + PrintExpr(s.expr, depth);
            Line(out, depth, text + ";");
            return;
        }
        case StmtKind::Return:
            Line(out, depth, s.expr ? "return " + PrintExpr(s.expr, depth) + ";" : "return;");
            return;
        case StmtKind::Throw: Line(out, depth, "throw " + PrintExpr(s.expr, depth) + ";"); return;
        case StmtKind::Break: Line(out, depth, s.text.empty() ? "break;" : "break " + s.text + ";"); return;
        case StmtKind::Continue: Line(out, depth, s.text.empty() ? "continue;" : "continue " + s.text + ";"); return;
        case StmtKind::Comment: Line(out, depth, "// " + s.text); return;
        case StmtKind::UseNamespace: Line(out, depth, "use namespace " + s.text + ";"); return;
        case StmtKind::With:
            Line(out, depth, "with (" + PrintExpr(s.expr, depth) + ")");
            Braced(s.body, depth, out, cap);
            return;
        case StmtKind::WithEnd: return;
        case StmtKind::If: {
            const Stmt* cur = &s;
            Line(out, depth, "if (" + PrintExpr(cur->expr, depth) + ")");
            for (;;) {
                Braced(cur->body, depth, out, cap);
                if (cur->elseBody.empty()) return;
                // An else holding exactly one unlabelled if prints as else if at the same depth. A
                // labelled if stays nested, because its label line would otherwise fall between
                // else and if.
                if (cur->elseBody.size() == 1 && cur->elseBody[0].kind == StmtKind::If &&
                    cur->elseBody[0].label.empty()) {
                    cur = &cur->elseBody[0];
                    Line(out, depth, "else if (" + PrintExpr(cur->expr, depth) + ")");
                    continue;
                }
                Line(out, depth, "else");
                Braced(cur->elseBody, depth, out, cap);
                return;
            }
        }
        case StmtKind::While:
            Line(out, depth, "while (" + PrintExpr(s.expr, depth) + ")");
            Braced(s.body, depth, out, cap);
            return;
        case StmtKind::DoWhile:
            Line(out, depth, "do");
            Braced(s.body, depth, out, cap);
            Line(out, depth, "while (" + PrintExpr(s.expr, depth) + ");");
            return;
        case StmtKind::For:
            Line(out, depth, ForHead(s, depth));
            Braced(s.body, depth, out, cap);
            return;
        case StmtKind::ForIn:
        case StmtKind::ForEach:
            Line(out, depth,
                 std::string(s.kind == StmtKind::ForEach ? "for each (" : "for (") + s.text + " in " +
                     PrintExpr(s.expr, depth) + ")");
            Braced(s.body, depth, out, cap);
            return;
        case StmtKind::Switch:
            Line(out, depth, "switch (" + PrintExpr(s.expr, depth) + ")");
            Line(out, depth, "{");
            for (const SwitchCase& c : s.cases) {
                // All case labels of a group print before default, and the group's body sits two
                // levels below the switch line.
                for (const ExprPtr& l : c.labels) Line(out, depth + 1, "case " + PrintExpr(l, depth + 1) + ":");
                if (c.isDefault) Line(out, depth + 1, "default:");
                PrintList(c.body, depth + 2, out, cap);
            }
            Line(out, depth, "}");
            return;
        case StmtKind::Try:
            Line(out, depth, "try");
            Braced(s.body, depth, out, cap);
            for (const CatchClause& c : s.catches) {
                // A catch with no type prints as *.
                Line(out, depth, "catch (" + c.name + ":" + (c.type.empty() ? "*" : c.type) + ")");
                Braced(c.body, depth, out, cap);
            }
            // The hasFinally flag decides, so an empty finally body still prints when the flag is
            // set.
            if (s.hasFinally) {
                Line(out, depth, "finally");
                Braced(s.finallyBody, depth, out, cap);
            }
            return;
    }
}

void PrintList(const StmtList& list, int depth, std::string& out, size_t cap) {
    for (const Stmt& s : list) {
        // The cap is checked before each statement and in every nested list, so the output can run
        // past cap by the statement that crossed it.
        if (out.size() > cap) return;
        PrintOne(s, depth, out, cap);
    }
}

} // namespace

void TidyLoopBody(StmtList& body) {
    Tidy(body, 0);
    // Tidy drops continues only from the bodies of loop statements it meets, so this call handles
    // the loop body passed in directly.
    DropTrailingContinue(body);
}

void TidyBody(StmtList& body) {
    Tidy(body, 0);
    // Tidy first, so a trailing return inside a lifted else is also at the end of the list here.
    DropTrailingReturn(body);
}

void PrintStatements(const StmtList& list, int depth, std::string& out, size_t cap) {
    PrintList(list, depth, out, cap);
}

} // namespace tarnel::as3

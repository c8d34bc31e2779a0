/*
 * Colours the script view one text block at a time. The constructor builds an ordered list of
 * regular-expression rules: whole-word keywords, then numbers, strings and line comments. Each
 * later rule overwrites the formats of earlier ones, so a keyword inside a string or after //
 * takes the later colour. Block comments are handled after the rules and carry across lines
 * through the block state, where 1 means the block ends inside an open comment.
 */
#include "frontend/script_highlighter.h"

namespace pelgrave {

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    QTextCharFormat keyword;
    keyword.setForeground(QColor(0x00, 0x00, 0xC0));
    keyword.setFontWeight(QFont::Bold);
    const char* words[] = {"break",  "case",    "catch",      "class",     "const",     "continue", "default",
                           "delete", "do",      "dynamic",    "each",      "else",      "extends",  "false",
                           "final",  "finally", "for",        "function",  "get",       "if",       "implements",
                           "import", "in",      "instanceof", "interface", "internal",  "is",       "namespace",
                           "native", "new",     "null",       "override",  "package",   "private",  "protected",
                           "public", "return",  "set",        "static",    "super",     "switch",   "this",
                           "throw",  "true",    "try",        "typeof",    "undefined", "use",      "var",
                           "void",   "while",   "with"};
    // \b on both sides keeps keywords whole: "if" is coloured in "if (x)" but not inside "gift".
    for (const char* w : words)
        rules_.push_back({QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(w))), keyword});
    QTextCharFormat number;
    number.setForeground(QColor(0x80, 0x00, 0x80));
    // Matches hex like 0x1F or decimals like 3 or 2.5; a sign is not included.
    rules_.push_back({QRegularExpression(QStringLiteral("\\b(0x[0-9A-Fa-f]+|\\d+(\\.\\d+)?)\\b")), number});
    QTextCharFormat string;
    string.setForeground(QColor(0xA0, 0x20, 0x20));
    // A backslash escapes the next character, so "a\"b" is one string rather than ending at the
    // escaped quote.
    rules_.push_back({QRegularExpression(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'")), string});
    comment_.setForeground(QColor(0x20, 0x80, 0x20));
    comment_.setFontItalic(true);
    // The comment rule comes last, so for x = 1; // if 2 the rest of the line after // is green
    // and italic, whatever earlier rules gave it.
    rules_.push_back({QRegularExpression(QStringLiteral("//[^\n]*")), comment_});
}

void ScriptHighlighter::highlightBlock(const QString& text) {
    for (const Rule& rule : rules_) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), rule.format);
        }
    }
    // Block comments may span lines: state 1 = inside one.
    setCurrentBlockState(0);
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(QLatin1String("/*"));
    while (start >= 0) {
        const qsizetype end =
            text.indexOf(QLatin1String("*/"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2));
        qsizetype length;
        if (end < 0) {
            setCurrentBlockState(1);
            length = text.size() - start;
        } else {
            length = end - start + 2;
        }
        setFormat(static_cast<int>(start), static_cast<int>(length), comment_);
        start = text.indexOf(QLatin1String("/*"), start + length);
    }
}

} // namespace pelgrave

#include "engine/as2/value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnel {

std::string NumberText(double value) {
    // NaN and the infinities are handled first because to_chars spells them differently from
    // ActionScript.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    // Without a format or precision, to_chars gives the shortest text that round-trips, and the
    // locale has no effect.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    if (ec != std::errc{}) return "NaN";
    std::string raw(buf.data(), end);
    // to_chars writes exponents as e+21 or e-05; source reads better as e21, e-5.
    const size_t e = raw.find('e');
    if (e == std::string::npos) return raw;
    std::string mantissa = raw.substr(0, e);
    std::string exponent = raw.substr(e + 1);
    bool negative = false;
    size_t i = 0;
    // The sign is read off, and a plus sign is dropped.
    if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-')) negative = exponent[i++] == '-';
    while (i + 1 < exponent.size() && exponent[i] == '0') ++i;
    return mantissa + "e" + (negative ? "-" : "") + exponent.substr(i);
}

std::string QuotedString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Reading each byte as unsigned char keeps bytes from 0x80 up above the control range, so they
    // pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04X", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

bool IsKeyword(std::string_view text) {
    static constexpr std::string_view kWords[] = {
        "as",      "break",     "case",       "catch",     "class",    "const",  "continue", "default", "delete",
        "do",      "else",      "extends",    "false",     "finally",  "for",    "function", "if",      "implements",
        "import",  "in",        "instanceof", "interface", "internal", "is",     "new",      "null",    "package",
        "private", "protected", "public",     "return",    "super",    "switch", "this",     "throw",   "true",
        "try",     "typeof",    "use",        "var",       "void",     "while",  "with",
    };
    // The list is scanned in order, and the comparison is case-sensitive.
    for (std::string_view w : kWords) {
        if (w == text) return true;
    }
    return false;
}

bool IsIdentifier(std::string_view text) {
    if (text.empty()) return false;
    auto start = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
    };
    auto part = [&](unsigned char c) { return start(c) || (c >= '0' && c <= '9'); };
    // The first character is checked on its own, so a leading digit fails: 2x is not an
    // identifier.
    if (!start(static_cast<unsigned char>(text[0]))) return false;
    for (unsigned char c : text) {
        if (!part(c)) return false;
    }
    // A well-formed word such as class is still rejected because it is a keyword.
    return !IsKeyword(text);
}

std::string MemberByName(std::string_view object, std::string_view name) {
    std::string out(object);
    // Object _root with the name my clip gives _root["my clip"].
    if (IsIdentifier(name)) {
        out += '.';
        out += name;
    } else {
        out += '[';
        out += QuotedString(name);
        out += ']';
    }
    return out;
}

Precedence BinaryPrecedence(std::string_view op) {
    struct Row {
        std::string_view op;
        Precedence p;
    };
    static constexpr Row kRows[] = {
        {",", Precedence::Comma},          {"=", Precedence::Assignment},     {"+=", Precedence::Assignment},
        {"-=", Precedence::Assignment},    {"*=", Precedence::Assignment},    {"/=", Precedence::Assignment},
        {"%=", Precedence::Assignment},    {"&=", Precedence::Assignment},    {"|=", Precedence::Assignment},
        {"^=", Precedence::Assignment},    {"<<=", Precedence::Assignment},   {">>=", Precedence::Assignment},
        {">>>=", Precedence::Assignment},  {"||", Precedence::LogicalOr},     {"&&", Precedence::LogicalAnd},
        {"|", Precedence::BitOr},          {"^", Precedence::BitXor},         {"&", Precedence::BitAnd},
        {"==", Precedence::Equality},      {"!=", Precedence::Equality},      {"===", Precedence::Equality},
        {"!==", Precedence::Equality},     {"<", Precedence::Relational},     {">", Precedence::Relational},
        {"<=", Precedence::Relational},    {">=", Precedence::Relational},    {"instanceof", Precedence::Relational},
        {"in", Precedence::Relational},    {"is", Precedence::Relational},    {"as", Precedence::Relational},
        {"<<", Precedence::Shift},         {">>", Precedence::Shift},         {">>>", Precedence::Shift},
        {"+", Precedence::Additive},       {"-", Precedence::Additive},       {"*", Precedence::Multiplicative},
        {"/", Precedence::Multiplicative}, {"%", Precedence::Multiplicative},
    };
    // Texts not in the table, including ?:, return Primary, which never forces parentheses in
    // Parenthesize.
    for (const Row& r : kRows) {
        if (r.op == op) return r.p;
    }
    return Precedence::Primary;
}

std::string Parenthesize(const std::string& text, Precedence own, Precedence needed) {
    // The comparison uses enum order. An Additive operand in a Multiplicative position, as in
    // (a+b)*c, is wrapped, while an operand of equal precedence is not, so associativity is left
    // to the caller.
    if (static_cast<int>(own) >= static_cast<int>(needed)) return text;
    return "(" + text + ")";
}

} // namespace tarnel

/*
 * Turns ActionScript source text into a flat token list for the parser, with the position of each
 * token and whether a line break comes before it. Lex resets the result and runs one Lexer, which
 * loops between SkipSpace, which drops blanks, comments and #initclip lines, and one token reader:
 * names, numbers, quoted strings or the longest matching punctuator. Line comments are also
 * checked as frame headers, and each match is recorded with the index of the token that follows
 * it. The first bad character, unclosed string or comment, or malformed number stops the run with
 * that error.
 */
#include "engine/as2/compile/lexer.h"

#include <charconv>
#include <cmath>

namespace tarnel::as2::compile {
namespace {

// Any byte of 0x80 or above counts, so a UTF-8 encoded name passes byte by byte without being
// decoded.
bool NameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
bool NamePart(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a byte that is not a hex digit; the number and escape readers use that as their
// stop test.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes one code point as 1 to 4 UTF-8 bytes, for example 0xE9 becomes 0xC3 0xA9. The escape
// reader passes at most four hex digits, so cp stays at or below 0xFFFF there.
void AppendUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Longest first, so that ">>>=" wins over ">>".
constexpr std::string_view kPuncts[] = {
    ">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=",
    "*=",   "/=",  "%=",  "&=",  "|=",  "^=",  "<<", ">>", "{",  "}",  "(",  ")",  "[",  "]",  ";",  ",",
    ".",    ":",   "?",   "~",   "!",   "+",   "-",  "*",  "/",  "%",  "&",  "|",  "^",  "<",  ">",  "=",
};

// "frame 3 (DOACTION)" or "frame 3 (DOINITACTION)", spaces around allowed.
bool ParseFrameHeader(std::string_view text, uint32_t& frame, bool& init) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    // The text starts after the "//", so "//frame 3 (DOACTION)" and "// frame 3 (DOACTION)" both
    // match once the leading spaces are trimmed.
    if (text.substr(0, 6) != "frame ") return false;
    text.remove_prefix(6);
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, frame);
    // Frame numbers count from 1. A zero, a missing number or one too large for uint32_t does not
    // count as a header, and the comment is then dropped like any other.
    if (ec != std::errc{} || frame == 0) return false;
    const std::string_view rest(p, static_cast<size_t>(end - p));
    if (rest == " (DOACTION)") init = false;
    else if (rest == " (DOINITACTION)") init = true;
    else return false;
    return true;
}

// Walks the source once with i_. line_ and lineStart_ follow it so every token and error gets a
// 1-based line and byte column.
class Lexer {
public:
    Lexer(std::string_view src, LexResult& out, CompileError& error) : s_(src), out_(out), error_(error) {}

    bool Run() {
        // Starts true, so the first token counts as being on a new line.
        bool newline = true;
        while (true) {
            if (!SkipSpace(newline)) return false;
            if (i_ >= s_.size()) break;
            Token t;
            t.pos = Pos();
            t.newlineBefore = newline;
            newline = false;
            const char c = s_[i_];
            if (NameStart(static_cast<unsigned char>(c))) {
                const size_t from = i_;
                while (i_ < s_.size() && NamePart(static_cast<unsigned char>(s_[i_]))) Advance();
                t.kind = TokenKind::Name;
                t.text = std::string(s_.substr(from, i_ - from));
            } else if (Digit(c) || (c == '.' && i_ + 1 < s_.size() && Digit(s_[i_ + 1]))) {
                if (!Number(t)) return false;
            } else if (c == '"' || c == '\'') {
                if (!String(t)) return false;
            } else {
                bool found = false;
                // kPuncts is ordered longest first, so the first match is the longest one; for
                // example ">>>=" is tried before ">>" and "=".
                for (std::string_view p : kPuncts) {
                    if (s_.substr(i_, p.size()) == p) {
                        t.kind = TokenKind::Punct;
                        t.text = std::string(p);
                        for (size_t k = 0; k < p.size(); ++k) Advance();
                        found = true;
                        break;
                    }
                }
                if (!found) return Fail(t.pos, "unexpected character '" + Shown(c) + "'");
            }
            out_.tokens.push_back(std::move(t));
        }
        // The closing End token is marked as after a newline, so a last statement without ';'
        // still ends cleanly in the parser.
        Token end;
        end.pos = Pos();
        end.newlineBefore = true;
        out_.tokens.push_back(end);
        return true;
    }

private:
    std::string_view s_;
    LexResult& out_;
    CompileError& error_;
    // Byte offset of the next unread character.
    size_t i_ = 0;
    int line_ = 1;
    // Offset where the current line begins; Pos subtracts it to get the column.
    size_t lineStart_ = 0;

    SourcePos Pos() const { return {line_, static_cast<int>(i_ - lineStart_) + 1}; }
    // Every step over the source must go through here, or line and column numbers drift after the
    // first line break.
    void Advance() {
        if (s_[i_] == '\n') {
            ++line_;
            lineStart_ = i_ + 1;
        }
        ++i_;
    }
    bool Fail(SourcePos pos, std::string message) {
        error_.pos = pos;
        error_.message = std::move(message);
        return false;
    }
    // Control bytes are shown as \xNN so an error message stays printable.
    static std::string Shown(char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            return std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        }
        return std::string(1, c);
    }

    // Spaces, line ends and comments; `newline` is set when a line ended.
    bool SkipSpace(bool& newline) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                newline = true;
                Advance();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                Advance();
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                const SourcePos pos = Pos();
                const size_t from = i_ + 2;
                while (i_ < s_.size() && s_[i_] != '\n') Advance();
                uint32_t frame = 0;
                bool init = false;
                // tokens.size() is the index the next token will get, so the header is tied to the
                // first token after the comment.
                if (ParseFrameHeader(s_.substr(from, i_ - from), frame, init))
                    out_.frameHeaders.push_back({out_.tokens.size(), frame, init, pos});
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                const SourcePos pos = Pos();
                Advance();
                Advance();
                // A block comment that spans lines sets newline, so it separates statements the
                // way a line break does.
                while (i_ < s_.size() && !(s_[i_] == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == '/')) {
                    if (s_[i_] == '\n') newline = true;
                    Advance();
                }
                if (i_ >= s_.size()) return Fail(pos, "comment is not closed");
                Advance();
                Advance();
            } else if (c == '#' && (i_ == lineStart_ || OnlySpaceBefore())) {
                // #initclip / #endinitclip mark class code in the authoring tool; they compile to nothing.
                const SourcePos pos = Pos();
                // '#' is a directive only as the first non-blank on its line; anywhere else it
                // falls through and fails as an unexpected character.
                const size_t from = i_;
                while (i_ < s_.size() && s_[i_] != '\n') Advance();
                const std::string_view directive = s_.substr(from, i_ - from);
                if (directive.substr(0, 9) != "#initclip" && directive.substr(0, 12) != "#endinitclip")
                    return Fail(pos, "unsupported directive " + std::string(directive.substr(0, 20)));
            } else {
                break;
            }
        }
        return true;
    }
    bool OnlySpaceBefore() const {
        for (size_t k = lineStart_; k < i_; ++k)
            if (s_[k] != ' ' && s_[k] != '\t') return false;
        return true;
    }

    // Reads a number token; t.text keeps the source spelling and t.number the value.
    bool Number(Token& t) {
        t.kind = TokenKind::Number;
        const size_t from = i_;
        // Hex digits are summed into a double, so a long literal grows in range instead of
        // wrapping; "0x1F" gives 1*16+15 = 31.
        if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
            Advance();
            Advance();
            double v = 0;
            size_t digits = 0;
            while (i_ < s_.size() && HexValue(s_[i_]) >= 0) {
                v = v * 16 + HexValue(s_[i_]);
                ++digits;
                Advance();
            }
            if (digits == 0) return Fail(t.pos, "hexadecimal number without digits");
            t.number = v;
        } else {
            while (i_ < s_.size() && Digit(s_[i_])) Advance();
            if (i_ < s_.size() && s_[i_] == '.') {
                Advance();
                while (i_ < s_.size() && Digit(s_[i_])) Advance();
            }
            // The exponent is taken only when a digit follows, with or without a sign. In "1e" the
            // 'e' is left unread and then fails the check after the number.
            if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
                size_t k = i_ + 1;
                if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
                if (k < s_.size() && Digit(s_[k])) {
                    while (i_ < k) Advance();
                    while (i_ < s_.size() && Digit(s_[i_])) Advance();
                }
            }
            const std::string_view text = s_.substr(from, i_ - from);
            double v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // An out-of-range value becomes Infinity, or 0 when the exponent is negative; "1e999"
            // gives Infinity and "1e-999" gives 0.
            if (ec == std::errc::result_out_of_range) {
                v = HUGE_VAL; // too large: Infinity, as a player reads it; too small reads as 0 below
                if (text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos) v = 0;
            } else if (ec != std::errc{} || p != text.data() + text.size()) {
                return Fail(t.pos, "malformed number");
            }
            t.number = v;
        }
        // Rejects forms like "3px" or "1e", where name characters touch the number.
        if (i_ < s_.size() && NamePart(static_cast<unsigned char>(s_[i_])))
            return Fail(Pos(), "a name cannot start right after a number");
        t.text = std::string(s_.substr(from, i_ - from));
        return true;
    }

    // Builds the string's value by decoding escapes; a raw line break or the end of the source
    // before the closing quote fails at the opening quote.
    bool String(Token& t) {
        t.kind = TokenKind::String;
        const char quote = s_[i_];
        Advance();
        std::string v;
        while (true) {
            if (i_ >= s_.size() || s_[i_] == '\n') return Fail(t.pos, "string is not closed");
            const char c = s_[i_];
            if (c == quote) {
                Advance();
                break;
            }
            if (c != '\\') {
                v += c;
                Advance();
                continue;
            }
            const SourcePos escPos = Pos();
            Advance();
            if (i_ >= s_.size()) return Fail(t.pos, "string is not closed");
            const char e = s_[i_];
            Advance();
            switch (e) {
                case 'n': v += '\n'; break;
                case 'r': v += '\r'; break;
                case 't': v += '\t'; break;
                case 'b': v += '\b'; break;
                case 'f': v += '\f'; break;
                case 'v': v += '\v'; break;
                case '0': v += '\0'; break;
                // A backslash right before a line break drops both, so the string goes on at the
                // next line.
                case '\n': break; // a line continued
                case 'x':
                case 'u': {
                    const int n = e == 'x' ? 2 : 4;
                    uint32_t cp = 0;
                    for (int k = 0; k < n; ++k) {
                        if (i_ >= s_.size() || HexValue(s_[i_]) < 0) return Fail(escPos, "malformed escape");
                        cp = cp * 16 + static_cast<uint32_t>(HexValue(s_[i_]));
                        Advance();
                    }
                    AppendUtf8(cp, v);
                    break;
                }
                // Any other escaped character stands for itself, so \\, \" and \' give the bare
                // character.
                default: v += e; break;
            }
        }
        t.text = std::move(v);
        return true;
    }
};

} // namespace

// Clears out first, so a failed run leaves only the tokens and headers read before the error.
bool Lex(std::string_view source, LexResult& out, CompileError& error) {
    out = LexResult{};
    Lexer lexer(source, out, error);
    return lexer.Run();
}

} // namespace tarnel::as2::compile

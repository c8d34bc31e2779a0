/*
 * Rebuilds XML literals from code that constructs XML or XMLList from one string. The argument is
 * flattened into its concatenation operands. Runs of neighbouring string literals go to
 * LiteralBuilder as raw text, which tracks whether it is in content, in a tag, in quoted text or
 * in markup. Escape expressions are placed as element or attribute values, and other values as tag
 * names, with the text cut into pieces around them. Anything that would not read back the same
 * makes XmlLiteralOf return nullptr, so the constructor call stays as it is.
 */
#include "engine/as3/xml_literals.h"

#include "engine/as2/value_text.h"

namespace tarnel::as3 {

namespace {

// & and < are always escaped. In attributes, quotes, newline, CR and tab become character
// references and > stays; in content, > becomes &gt;. For example, the attribute text a"b gives
// a&quot;b.
std::string Escaped(const std::string& s, bool attribute) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += attribute ? ">" : "&gt;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\n': out += attribute ? "&#xA;" : "\n"; break;
            case '\r': out += attribute ? "&#xD;" : "\r"; break;
            case '\t': out += attribute ? "&#x9;" : "\t"; break;
            default: out += c;
        }
    }
    return out;
}

// Goes by the expression's inferred type text.
bool IsString(const ExprPtr& e) { return e->type == "String"; }

// The operands of a string concatenation, left to right. A sum is opened only
// where one side is a string, so that a + b of numbers stays one value.
void Concatenated(const ExprPtr& e, std::vector<ExprPtr>& out, int depth) {
    // For example, ("<a>" + x) + "</a>" opens into three operands, while 1 + 2 stays one. depth <
    // 256 bounds the recursion, and deeper sums stay single operands.
    if (e->kind == ExprKind::Binary && e->text == "+" && e->role == ExprRole::Plain && depth < 256 &&
        (IsString(e->parts[0]) || IsString(e->parts[1]))) {
        Concatenated(e->parts[0], out, depth + 1);
        Concatenated(e->parts[1], out, depth + 1);
        return;
    }
    out.push_back(e);
}

// Where the text of a literal is, as its characters are read.
enum class At { Content, Tag, Quoted, Markup };

class LiteralBuilder {
public:
    // Appends raw text; false when an XML literal could not hold it as it is
    // (braces would start an expression, control characters would not survive).
    bool Text(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // Every byte below 0x20 fails the text, tab and newline included.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            // Braces may appear only inside quoted text in a tag.
            if ((c == '{' || c == '}') && at_ != At::Quoted) return false;
            current_ += c;
            switch (at_) {
                case At::Content:
                    if (c != '<') break;
                    // "<!--" and "<![CDATA[" are checked before the general "<!", so a comment
                    // ends at "-->" and not at its first ">".
                    if (text.compare(i, 4, "<!--") == 0) Enter(4, "-->");
                    else if (text.compare(i, 9, "<![CDATA[") == 0) Enter(9, "]]>");
                    else if (text.compare(i, 2, "<?") == 0) Enter(2, "?>");
                    else if (text.compare(i, 2, "<!") == 0) Enter(2, ">");
                    else at_ = At::Tag;
                    break;
                case At::Tag:
                    // The position after the opening quote is kept so that Attribute can tell a
                    // value fills the whole quoted text.
                    if (c == '"' || c == '\'') {
                        at_ = At::Quoted;
                        quote_ = c;
                        quoteOpenedAt_ = current_.size();
                    } else if (c == '>') {
                        at_ = At::Content;
                    }
                    break;
                case At::Quoted:
                    // Only the same quote character closes, so a ' inside "..." stays quoted.
                    if (c == quote_) at_ = At::Tag;
                    break;
                case At::Markup:
                    // The closer must end at least its own length past markupFrom_. With "<!-->",
                    // the ">" leaves current_ only one character past markupFrom_, so the comment
                    // stays open.
                    if (current_.size() >= markupFrom_ + closer_.size() &&
                        current_.compare(current_.size() - closer_.size(), closer_.size(), closer_) == 0)
                        at_ = At::Content;
                    break;
            }
        }
        return true;
    }
    // {value} in element content (escaped as an element).
    bool Element(const ExprPtr& value) {
        // Element values are accepted only in content, not inside a tag or markup.
        if (at_ != At::Content) return false;
        Slot(value);
        return true;
    }
    // name={value}: the compiler writes the quotes around the escaped value.
    bool Attribute(const ExprPtr& value) {
        // Needs a double quote opened just now with nothing after it. That quote is dropped, since
        // the value stands for the whole quoted text, and TakeAddedText later removes the closing
        // quote. For example, `<a b="` then a value gives the piece `<a b=`, printed as b={value}.
        if (at_ != At::Quoted || quote_ != '"' || quoteOpenedAt_ != current_.size()) return false;
        current_.pop_back();
        Slot(value);
        at_ = At::Tag;
        expectQuote_ = true;
        return true;
    }
    // <{name}: a tag name taken as it is.
    bool TagName(const ExprPtr& value) {
        // A tag-name value must follow "<" or "</" directly; after it, one space added by the
        // compiler is expected.
        const bool named = at_ == At::Tag && (EndsWith("<") || EndsWith("</"));
        if (named) Slot(value);
        expectSpace_ = named;
        return named;
    }
    // What the compiler added to the text after a value: a closing quote after
    // an attribute's value, a space after a tag name.
    bool TakeAddedText(std::string& text) {
        // At most one leading space is taken, and only right after a tag-name value.
        if (expectSpace_ && !text.empty() && text[0] == ' ') text.erase(0, 1);
        expectSpace_ = false;
        if (!expectQuote_) return true;
        expectQuote_ = false;
        // After an attribute value, the next text must start with the closing quote; an empty text
        // or any other character fails.
        if (text.empty() || text[0] != '"') return false;
        text.erase(0, 1);
        return true;
    }
    // For example, text ending inside an open tag, or still waiting for a quote, is not finished.
    bool Finished() const { return at_ == At::Content && !expectQuote_; }
    // There is always one more piece than values: the text before each value, then the text after
    // the last one.
    std::vector<std::string> Pieces() {
        std::vector<std::string> pieces = pieces_;
        pieces.push_back(current_);
        return pieces;
    }
    std::vector<ExprPtr> Values() const { return values_; }

private:
    // Markup (comments, CDATA, processing instructions) ends at closer after its opener.
    void Enter(size_t openerLength, const char* closer) {
        at_ = At::Markup;
        closer_ = closer;
        // current_ already holds the opener's first character, so markupFrom_ is the index just
        // past the whole opener.
        markupFrom_ = current_.size() - 1 + openerLength;
    }
    bool EndsWith(const char* tail) const {
        const std::string t(tail);
        return current_.size() >= t.size() && current_.compare(current_.size() - t.size(), t.size(), t) == 0;
    }
    // Closes the current piece and records the value that follows it.
    void Slot(const ExprPtr& value) {
        pieces_.push_back(current_);
        current_.clear();
        values_.push_back(value);
    }

    At at_ = At::Content;
    char quote_ = 0;
    size_t quoteOpenedAt_ = 0;
    std::string closer_;
    size_t markupFrom_ = 0;
    bool expectQuote_ = false;
    bool expectSpace_ = false;
    std::string current_;
    std::vector<std::string> pieces_;
    std::vector<ExprPtr> values_;
};

} // namespace

bool StringLiteralValue(const Expr& e, std::string& value) {
    if (e.kind != ExprKind::Leaf || e.role != ExprRole::Literal || e.type != "String") return false;
    const std::string& t = e.text;
    // Only text in double quotes is read.
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return false;
    value.clear();
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] != '\\') {
            value += t[i];
            continue;
        }
        // A backslash right before the closing quote leaves nothing to escape, and the text fails.
        if (++i + 1 >= t.size()) return false;
        switch (t[i]) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'u': {
                // Four hex digits must fit before the closing quote.
                if (i + 5 > t.size() - 1) return false;
                unsigned code = 0;
                for (size_t k = i + 1; k <= i + 4; ++k) {
                    const char h = t[k];
                    const int digit = h >= '0' && h <= '9'   ? h - '0'
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                             : -1;
                    if (digit < 0) return false;
                    code = code * 16 + static_cast<unsigned>(digit);
                }
                if (code > 0x7F) return false; // only control characters are written this way
                value += static_cast<char>(code);
                i += 4;
                break;
            }
            default: value += t[i];
        }
    }
    return true;
}

ExprPtr EscapedForXml(const ExprPtr& value, bool attribute) {
    std::string text;
    // A literal string is escaped now into a new string; any other value gets an escape node.
    if (StringLiteralValue(*value, text)) return MakeString(Escaped(text, attribute));
    return MakeXmlEscape(value, attribute);
}

ExprPtr XmlLiteralOf(const ExprPtr& type, const std::vector<ExprPtr>& args) {
    const std::string typeName = PrintExpr(type);
    // Only the one-argument form of XML or XMLList qualifies.
    if ((typeName != "XML" && typeName != "XMLList") || args.size() != 1) return nullptr;
    std::vector<ExprPtr> operands;
    Concatenated(args[0], operands, 0);
    LiteralBuilder literal;
    bool escaped = false;
    for (size_t i = 0; i < operands.size();) {
        std::string text;
        bool isText = false;
        // Neighbouring strings are one piece of text.
        for (std::string piece; i < operands.size() && StringLiteralValue(*operands[i], piece); ++i) {
            text += piece;
            isText = true;
        }
        if (isText) {
            // Any quote or space the compiler added after the previous value is removed before the
            // text runs through the state machine.
            if (!literal.TakeAddedText(text) || !literal.Text(text)) return nullptr;
            continue;
        }
        // A value right after another value still has to meet a pending quote, and the empty text
        // here fails it.
        if (!literal.TakeAddedText(text)) return nullptr;
        const ExprPtr& v = operands[i++];
        bool placed = false;
        if (v->kind == ExprKind::XmlEscape) {
            // The escape node's text picks the attribute form; all other escapes are element
            // values.
            placed = v->text == "attribute" ? literal.Attribute(v->parts[0]) : literal.Element(v->parts[0]);
            escaped = true;
        } else {
            // Unescaped values are accepted only as tag names.
            placed = literal.TagName(v);
        }
        if (!placed) return nullptr;
    }
    // Without at least one escape, for example a sum holding only text and tag names, no literal
    // is built.
    if (!escaped || !literal.Finished()) return nullptr;
    std::vector<std::string> pieces = literal.Pieces();
    // An XMLList is wrapped in <> and </>; an XML literal's first piece must start with '<'.
    if (typeName == "XMLList") {
        pieces.front().insert(0, "<>");
        pieces.back() += "</>";
    } else if (pieces.front().empty() || pieces.front()[0] != '<') {
        return nullptr;
    }
    return MakeXmlLiteral(pieces, literal.Values(), typeName);
}

} // namespace tarnel::as3

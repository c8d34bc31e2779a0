#pragma once
// Tokens of ActionScript 1/2 source. Comments are dropped, except the frame
// headers the script view prints ("//frame 3 (DOACTION)"), which split a
// script item's text into its frame scripts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/as2/compile/compile_error.h"

namespace tarnel::as2::compile {

enum class TokenKind : uint8_t { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // name, punctuator, or the string's value (UTF-8)
    double number = 0;
    SourcePos pos;
    bool newlineBefore = false; // a line break between this token and the one before
};

struct FrameHeaderMark {
    size_t tokenIndex = 0; // the token the header stands before
    uint32_t frame = 0;
    bool init = false;
    SourcePos pos;
};

struct LexResult {
    std::vector<Token> tokens; // always ends with an End token
    std::vector<FrameHeaderMark> frameHeaders;
};

// False with the error at the first character that cannot start a token.
bool Lex(std::string_view source, LexResult& out, CompileError& error);

} // namespace tarnel::as2::compile

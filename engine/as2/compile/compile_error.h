#pragma once
// Where a compile error is and what it says. Lines and columns count from 1;
// a column counts bytes of the line.
#include <string>

namespace tarnel::as2::compile {

struct SourcePos {
    int line = 1;
    int column = 1;
};

struct CompileError {
    SourcePos pos;
    std::string message;
    // "LINE:COL: message"
    std::string Text() const { return std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " + message; }
};

} // namespace tarnel::as2::compile

#pragma once
// The compiler's entry points: ActionScript 1/2 source to action lists. A
// frame script compiles to one list; a script item's text (frame headers,
// button and clip handlers) to its parts. Errors carry line and column and
// leave the outputs empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/as2/compile/compile_error.h"

namespace tarnel::as2::compile {

struct CompileOptions {
    uint8_t swfVersion = 10; // decides the actions used (DefineFunction2 from 7, strings in UTF-8 from 6)
};

// One action list from statements: the bytes of a DoAction's list, end action included.
bool CompileActions(std::string_view source, const CompileOptions& options, std::vector<uint8_t>& actions,
                    CompileError& error);

struct CompiledHandler {
    bool clipEvent = false;          // onClipEvent (...) rather than on (...)
    std::vector<std::string> events; // the event names as written
    uint8_t keyCode = 0;             // keyPress: the key's code
};

struct CompiledPart {
    enum class Kind : uint8_t { Statements, Frame, Handler } kind = Kind::Statements;
    uint32_t frame = 0; // Frame: the number in its header
    bool init = false;  // Frame: a DoInitAction's header
    CompiledHandler handler;
    std::vector<uint8_t> actions; // end action included
    SourcePos pos;
};

// A script item's whole text as the script view shows it: statements
// before any header, "//frame N (DOACTION)" and "(DOINITACTION)" frame
// scripts, and on (...) / onClipEvent (...) handlers, in order.
bool CompileScript(std::string_view source, const CompileOptions& options, std::vector<CompiledPart>& parts,
                   CompileError& error);

} // namespace tarnel::as2::compile

/*
 * Turns ActionScript 1/2 source into action bytes in two steps: ParseScript builds the parts, then
 * GenerateActions writes the bytes of a statement list. CompileActions parses with headers and
 * handlers disallowed and merges every part into one list. CompileScript keeps each part apart
 * with its frame, init flag or handler data.
 */
#include "engine/as2/compile/script_compiler.h"

#include "engine/as2/compile/codegen.h"
#include "engine/as2/compile/parser.h"

namespace tarnel::as2::compile {

bool CompileActions(std::string_view source, const CompileOptions& options, std::vector<uint8_t>& actions,
                    CompileError& error) {
    // Cleared before parsing so that a parse failure leaves the output empty.
    actions.clear();
    std::vector<ScriptPart> parts;
    // Passing false makes frame headers plain comments and handlers errors, so the whole text
    // becomes one list.
    if (!ParseScript(source, false, parts, error)) return false;
    StmtList all;
    // Bodies are moved rather than copied, since parts is not used after this loop; statements
    // keep their written order.
    for (ScriptPart& p : parts)
        for (StmtPtr& s : p.body) all.push_back(std::move(s));
    return GenerateActions(all, options.swfVersion, actions, error);
}

bool CompileScript(std::string_view source, const CompileOptions& options, std::vector<CompiledPart>& parts,
                   CompileError& error) {
    parts.clear();
    std::vector<ScriptPart> parsed;
    if (!ParseScript(source, true, parsed, error)) return false;
    for (ScriptPart& p : parsed) {
        CompiledPart out;
        out.pos = p.pos;
        out.frame = p.frame;
        out.init = p.init;
        switch (p.kind) {
            case ScriptPart::Kind::Statements: out.kind = CompiledPart::Kind::Statements; break;
            case ScriptPart::Kind::Frame: out.kind = CompiledPart::Kind::Frame; break;
            case ScriptPart::Kind::Handler:
                out.kind = CompiledPart::Kind::Handler;
                out.handler = {p.handler.clipEvent, p.handler.events, p.handler.keyCode};
                break;
        }
        // Handler statements live in handler.body; every other kind keeps them in body.
        const StmtList& body = p.kind == ScriptPart::Kind::Handler ? p.handler.body : p.body;
        if (!GenerateActions(body, options.swfVersion, out.actions, error)) {
            // A failure drops the parts already compiled, so the caller never sees a partial
            // result.
            parts.clear();
            return false;
        }
        parts.push_back(std::move(out));
    }
    return true;
}

} // namespace tarnel::as2::compile

// ActionScript 1/2 compiler: the first byte is the SWF version, the rest
// source text, compiled as one frame script and as a script item's text.
// Whatever compiles must decompile.
#include "engine/as2/action_decompiler.h"
#include "engine/as2/compile/script_compiler.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t version = data[0];
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
    as2::compile::CompileError error;
    std::vector<uint8_t> actions;
    if (as2::compile::CompileActions(source, {.swfVersion = version}, actions, error))
        (void)as2::DecompileActions(actions, {.swfVersion = version});
    std::vector<as2::compile::CompiledPart> parts;
    (void)as2::compile::CompileScript(source, {.swfVersion = version}, parts, error);
    return 0;
}

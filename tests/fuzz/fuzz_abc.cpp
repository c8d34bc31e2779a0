// ActionScript 3: the input is one ABC block (a DoABC record's bytes after
// its flags and name), read and then decompiled into package files.
#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_decompile.h"
#include "engine/as3/abc_writer.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> block(data, size);
    as3::AbcBlock abc;
    std::string error;
    if (!as3::ParseAbc(block, abc, error)) return 0;
    (void)as3::ScriptTraitNames(abc);
    (void)as3::WriteAbc(abc);
    (void)as3::DecompileAbcBlock(block, error);
    return 0;
}

#pragma once
// ActionScript 1/2 source from one action list. The list is split into basic
// blocks by its branches, and the blocks are structured into if/else, loops,
// switch, for-in, try, with, tellTarget and ifFrameLoaded statements while a
// simulated value stack turns the actions into expression trees.
#include <cstdint>
#include <span>
#include <string>

namespace tarnel::as2 {

struct DecompileOptions {
    uint8_t swfVersion = 10; // below 6 strings are single-byte (Latin-1) and are printed as UTF-8
    int startDepth = 0;      // one tab per level before every line
    bool classes = false;    // an init action: class blocks print as class source
};

struct DecompileResult {
    std::string text;     // lines end with "\n"
    bool complete = true; // false when a marker comment stands for something that could not be decompiled
};

// One action list as stored: from its first action through the end action and any bytes after it.
DecompileResult DecompileActions(std::span<const uint8_t> actions, const DecompileOptions& options);

} // namespace tarnel::as2

#pragma once
// Reading an ABC block into the model, and the script items it yields.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/core/records.h"

namespace tarnel::as3 {

// Parses one ABC block: for DoABC (82) the bytes after the flags and the
// name (DoAbcRec::abc), for the older DoABC (72) the whole body. Every count,
// length and index is checked against the bytes and the pools that exist;
// an unknown multiname kind, an index out of range, a read past the end or
// bytes left over fail with a message and leave out untouched. On success
// the records are linked (method bodies, owners, trait names, display names,
// import lists).
bool ParseAbc(std::span<const uint8_t> block, AbcBlock& out, std::string& error);

// One script item: trait `trait` of script `script`.
struct ScriptTraitRef {
    uint32_t script = 0;
    uint32_t trait = 0;
};
// Whether trait `trait` of script `script` is a variable, constant or
// function of the script's own file (private namespace) in a script that
// has a class: source writes it after the package block of that file, so it
// is printed there and makes no item of its own.
bool IsBesideThePackage(const AbcBlock& abc, uint32_t script, uint32_t trait);
// Every trait of every script, in order, but those beside the package (the
// numbering of script items, starting from 0 for each block).
std::vector<ScriptTraitRef> ScriptTraits(const AbcBlock& abc);
// The qualified names of the same traits, in the same order.
std::vector<std::string> ScriptTraitNames(const AbcBlock& abc);

// For the catalog walk (AbcScriptLister): the script item names of a DoABC
// record, or none when its block does not parse.
std::vector<std::string> ListAbcScripts(const DoAbcRec& rec);

} // namespace tarnel::as3

#include "engine/as3/abc_reader.h"

namespace tarnel::as3 {

bool ParseAbc(std::span<const uint8_t>, AbcBlock&, std::string& error) {
    error = "ABC reader not built yet";
    return false;
}

std::vector<ScriptTraitRef> ScriptTraits(const AbcBlock& abc) {
    std::vector<ScriptTraitRef> refs;
    for (uint32_t s = 0; s < abc.scripts.size(); ++s)
        for (uint32_t t = 0; t < abc.scripts[s].traits.size(); ++t) refs.push_back({s, t});
    return refs;
}

std::vector<std::string> ScriptTraitNames(const AbcBlock&) { return {}; }

std::vector<std::string> ListAbcScripts(const DoAbcRec&) { return {}; }

}  // namespace tarnel::as3

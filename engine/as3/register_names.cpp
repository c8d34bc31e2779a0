/*
 * Gathers the source names each register could have: parameter names, with parameter i on register
 * i+1, and the local names of debug instructions. A name is kept only when its register has
 * exactly one candidate, no other register has that name, it is an identifier, and it is not
 * "arguments".
 */
#include "engine/as3/register_names.h"

#include <set>
#include <vector>

#include "engine/as2/value_text.h"
#include "engine/as3/abc_opcodes.h"

namespace tarnel::as3 {
namespace {

constexpr uint8_t kDebugOpcode = 0xEF;
constexpr uint32_t kDebugLocal = 1; // debug type naming a register

} // namespace

std::map<uint32_t, std::string> SourceRegisterNames(const AbcBlock& abc, uint32_t methodIndex) {
    const AbcMethod* method = abc.Method(methodIndex);
    if (!method) return {};
    std::map<uint32_t, std::set<std::string>> candidates;
    // Names are read only as far as the types list reaches.
    for (size_t i = 0; i < method->paramNames.size() && i < method->paramTypes.size(); ++i)
        candidates[static_cast<uint32_t>(i + 1)].insert(abc.String(method->paramNames[i]));
    if (const AbcMethodBody* body = abc.BodyOf(methodIndex)) {
        std::vector<Instruction> code;
        std::string error;
        DecodeBody(*body, code, error); // names before a fault still count
        // The debug instruction counts registers from the first parameter.
        for (const Instruction& ins : code)
            if (ins.opcode == kDebugOpcode && ins.args[0] == kDebugLocal)
                candidates[ins.args[2] + 1].insert(abc.String(ins.args[1]));
    }
    std::map<std::string, int> uses;
    // uses counts the registers each name appears under. If register 1 and register 3 are both
    // named "x", uses["x"] is 2 and both keep their made-up names.
    for (const auto& [reg, names] : candidates)
        for (const std::string& name : names) ++uses[name];
    std::map<uint32_t, std::string> out;
    for (const auto& [reg, names] : candidates) {
        if (names.size() != 1) continue;
        const std::string& name = *names.begin();
        if (uses[name] == 1 && IsIdentifier(name) && name != "arguments") out[reg] = name;
    }
    return out;
}

} // namespace tarnel::as3

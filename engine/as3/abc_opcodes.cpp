#include "engine/as3/abc_opcodes.h"

namespace tarnel::as3 {

const OpcodeInfo* FindOpcode(uint8_t) { return nullptr; }

bool DecodeCode(std::span<const uint8_t>, std::vector<Instruction>& out, std::string& error) {
    out.clear();
    error = "decoder not built yet";
    return false;
}

bool CheckOperands(const Instruction&, const AbcBlock&, const AbcMethodBody&, std::string&) { return true; }

StackEffect StackEffectOf(const Instruction&, const AbcBlock&) { return {}; }

}  // namespace tarnel::as3

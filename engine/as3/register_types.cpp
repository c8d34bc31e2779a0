/*
 * Infers local types from the instruction just before each setlocal. A coercion or conversion
 * there names the type, and a pushnull there is ignored. Anything else marks the register mixed.
 * Mixed registers are erased at the end, so a single untyped store removes the register's type for
 * the whole method.
 */
#include "engine/as3/register_types.h"

#include <set>

#include "engine/as3/abc_names.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {
namespace {

// The register a store instruction writes, or -1.
int64_t StoredRegister(const Instruction& ins) {
    if (ins.opcode == op::SetLocal) return ins.args[0];
    // The short forms carry the register in the opcode itself, so SetLocal2 gives 2; this needs
    // SetLocal0 to SetLocal3 to be consecutive values.
    if (ins.opcode >= op::SetLocal0 && ins.opcode <= op::SetLocal3) return ins.opcode - op::SetLocal0;
    return -1;
}

// The type a coercion gives its value, or "" when ins is no coercion.
std::string CoercedType(const AbcBlock& abc, const Instruction& ins) {
    switch (ins.opcode) {
        case op::CoerceS: return "String";
        case op::ConvertI:
        case op::CoerceI: return "int";
        case op::ConvertU:
        case op::CoerceU: return "uint";
        case op::ConvertD:
        case op::CoerceD: return "Number";
        case op::ConvertB:
        case op::CoerceB: return "Boolean";
        case op::Coerce: return TypeText(abc, ins.args[0]);
        default: return "";
    }
}

} // namespace

std::map<uint32_t, std::string> CoercedRegisterTypes(const AbcBlock& abc, const std::vector<Instruction>& code) {
    std::map<uint32_t, std::string> types;
    std::set<uint32_t> mixed;
    // Starts at 1 because each store is judged by the instruction before it.
    for (size_t i = 1; i < code.size(); ++i) {
        const int64_t r = StoredRegister(code[i]);
        if (r < 0) continue;
        const auto reg = static_cast<uint32_t>(r);
        const Instruction& before = code[i - 1];
        if (before.opcode == op::PushNull) continue;
        const std::string type = CoercedType(abc, before);
        auto known = types.find(reg);
        // A "*" coercion means untyped and counts like a missing coercion. Stores coerced to int
        // and then to Number also mark the register mixed.
        if (type.empty() || type == "*" || (known != types.end() && known->second != type)) mixed.insert(reg);
        else types[reg] = type;
    }
    // Erasing after the loop also removes a type that was recorded before the conflicting store
    // was seen.
    for (uint32_t r : mixed) types.erase(r);
    return types;
}

} // namespace tarnel::as3

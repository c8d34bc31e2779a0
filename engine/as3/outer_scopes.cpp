/*
 * Rebuilds the scope chain a class's methods inherit by playing through the straight run of the
 * initialiser of the script that defines the class. The script is found through its class trait,
 * and its initialiser is decoded. The operand and scope stacks are then tracked symbolically, with
 * each value known only as the global object, a class read by getlex, or unknown. At newclass for
 * this class, the scope stack plus the class itself is returned. Branches, underflow or a decode
 * failure give an empty result.
 */
#include "engine/as3/outer_scopes.h"

#include <algorithm>
#include <string>

#include "engine/as3/abc_opcodes.h"
#include "engine/as3/as3_opcode_values.h"

namespace tarnel::as3 {

namespace {

constexpr size_t kMaxValues = 4096;

// The first script with a class trait pointing at classIndex, or kNoIndex when none does.
uint32_t ScriptDefining(const AbcBlock& abc, uint32_t classIndex) {
    for (uint32_t s = 0; s < abc.scripts.size(); ++s)
        for (const AbcTrait& t : abc.scripts[s].traits)
            if (t.Type() == trait_type::Class && t.index == classIndex) return s;
    return kNoIndex;
}

} // namespace

std::vector<OuterScope> ClassOuterScopes(const AbcBlock& abc, uint32_t classIndex) {
    if (classIndex >= abc.instances.size()) return {};
    const uint32_t script = ScriptDefining(abc, classIndex);
    if (script == kNoIndex) return {};
    const AbcMethodBody* body = abc.BodyOf(abc.scripts[script].init);
    if (!body) return {};
    std::vector<Instruction> code;
    std::string error;
    if (!DecodeBody(*body, code, error)) return {};
    // The operand and scope stacks of the straight run of the script's
    // initialiser, each value known only where it is the global object or a
    // class read by name.
    std::vector<OuterScope> values, scopes;
    const OuterScope global{OuterScope::Kind::Global, 0};
    for (const Instruction& ins : code) {
        // The stacks are followed along one path only, so the walk stops at unreachable code or at
        // a branch target; kMaxValues bounds the operand stack.
        if (!ins.reachable || !ins.targets.empty() || values.size() > kMaxValues) break;
        switch (ins.opcode) {
            case op::GetLocal0: values.push_back(global); continue;
            case op::GetGlobalScope: values.push_back(global); continue;
            case op::GetScopeObject:
                // A scope index past the tracked scopes gives an Unknown value rather than
                // failing.
                values.push_back(ins.args[0] < scopes.size() ? scopes[ins.args[0]] : OuterScope{});
                continue;
            case op::GetLex: values.push_back({OuterScope::Kind::Named, ins.args[0]}); continue;
            case op::PushScope:
            case op::PushWith:
                if (values.empty()) return {};
                scopes.push_back(values.back());
                values.pop_back();
                continue;
            case op::PopScope:
                if (scopes.empty()) return {};
                scopes.pop_back();
                continue;
            case op::NewClass:
                // newclass for another class is handled below like any other instruction, by its
                // stack effect.
                if (ins.args[0] == classIndex) {
                    scopes.push_back({OuterScope::Kind::Named, abc.instances[classIndex].name});
                    return scopes;
                }
                break;
            default: break;
        }
        // Other instructions are modelled only by counts: pops drop values and pushes add Unknown
        // ones. For example, pops 2 and pushes 1 on a stack of 3 leaves 2 values, the top one
        // Unknown. Popping more than the stack holds gives up.
        const StackEffect effect = StackEffectOf(ins, abc);
        if (effect.pops > static_cast<int>(values.size())) return {};
        values.resize(values.size() - static_cast<size_t>(effect.pops));
        values.insert(values.end(), static_cast<size_t>(std::max(effect.pushes, 0)), OuterScope{});
    }
    // The straight run ended before this class's newclass.
    return {};
}

} // namespace tarnel::as3

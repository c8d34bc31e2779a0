#pragma once
// AVM2 instructions: one table with every opcode's name, operand formats and
// stack effect, a decoder for whole method bodies, and the stack effect of a
// decoded instruction. Everything that reads code goes through DecodeCode so
// that operands are never mistaken for opcodes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// What one operand is. Every operand is a u30 in the code unless named otherwise.
enum class Operand : uint8_t {
    None,
    U8,           // one byte, unsigned (getscopeobject index, debug type and register)
    S8,           // one byte, sign-extended (pushbyte); args holds the int32 bits
    U30,          // plain number: register, argument count, slot index, disp id, line, scope index
    S24,          // branch offset from the end of the instruction; args holds the int32 bits
    Int,          // int pool index
    UInt,         // uint pool index
    Double,       // double pool index
    String,       // string pool index
    Namespace,    // namespace pool index
    Multiname,    // multiname pool index
    Method,       // method index
    Class,        // class index
    Exception,    // exception index of the body
    LookupSwitch, // s24 default, u30 case count - 1, then count s24 offsets (from the lookupswitch itself)
};

// How the pops of an instruction grow with its operands.
namespace stack_rule {
inline constexpr uint8_t Fixed = 0;
inline constexpr uint8_t MultinameParts = 0x01; // + runtime parts of the multiname operand
inline constexpr uint8_t ArgCount = 0x02;       // + the argument-count operand
inline constexpr uint8_t ArgPairs = 0x04;       // + 2 x the argument-count operand (newobject)
} // namespace stack_rule

// Control-flow facts.
namespace flow {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Branch = 0x01; // conditional branch: one target, falls through
inline constexpr uint8_t Jump = 0x02;   // unconditional: one target, no fall-through
inline constexpr uint8_t Switch = 0x04; // lookupswitch: targets, no fall-through
inline constexpr uint8_t Return = 0x08; // returnvoid, returnvalue
inline constexpr uint8_t Throw = 0x10;
} // namespace flow

struct OpcodeInfo {
    uint8_t code = 0;
    const char* name = "";             // AVM2 name ("getlocal0", "callpropvoid", ...)
    std::array<Operand, 4> operands{}; // in code order; None after the last
    uint8_t operandCount = 0;
    int8_t pops = 0; // fixed part
    int8_t pushes = 0;
    uint8_t stackRule = stack_rule::Fixed;
    int8_t multinameOperand = -1; // operand position of the multiname (MultinameParts)
    int8_t argCountOperand = -1;  // operand position of the argument count (ArgCount, ArgPairs)
    uint8_t flow = flow::None;
};

// nullptr when the code is not an instruction of the published set.
const OpcodeInfo* FindOpcode(uint8_t code);

// One decoded instruction.
struct Instruction {
    uint32_t offset = 0; // of the opcode byte in the body's code
    uint8_t opcode = 0;
    uint32_t length = 0;            // opcode byte and all operands
    std::array<uint32_t, 4> args{}; // operands in table order (S8/S24 as int32 bits;
                                    // lookupswitch: args[0] default offset, args[1] case count - 1)
    // Absolute code offsets: the target of a branch or jump; for
    // lookupswitch the default first, then every case in order. Targets of
    // reachable instructions are checked instruction starts; those of dead
    // code are not (clamped to 0..code size, they may fall inside an
    // instruction or equal the code size).
    std::vector<uint32_t> targets;
    const OpcodeInfo* info = nullptr; // never null in a decoded instruction
    // Reached from the entry (or an exception handler, with DecodeBody) by
    // following fall-through and targets.
    bool reachable = true;

    int32_t Signed(size_t i) const { return static_cast<int32_t>(args[i]); }
    uint32_t Next() const { return offset + length; }
};

// Decodes a whole body. Every instruction is read whole; an unknown opcode,
// an operand past the end, or a reachable branch whose target is not an
// instruction start fails with a message naming the offset. On failure out
// holds the instructions decoded so far (targets empty).
bool DecodeCode(std::span<const uint8_t> code, std::vector<Instruction>& out, std::string& error);
// The same for a method body, with its exception handlers as further entry
// points (each must be an instruction start).
bool DecodeBody(const AbcMethodBody& body, std::vector<Instruction>& out, std::string& error);

// Checks the pool and list indexes of one instruction's operands against a
// block (strings, multinames, methods, classes, exception index of the body).
bool CheckOperands(const Instruction& ins, const AbcBlock& abc, const AbcMethodBody& body, std::string& error);

struct StackEffect {
    int pops = 0;
    int pushes = 0;
};
// Stack effect of a decoded instruction, counting the runtime parts of its
// multiname and its arguments. Scope-stack moves (pushscope, pushwith,
// popscope) count as pops/pushes of the operand stack only.
StackEffect StackEffectOf(const Instruction& ins, const AbcBlock& abc);

} // namespace tarnel::as3

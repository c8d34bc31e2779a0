/*
 * Builds one table that describes each AVM2 opcode: its name, operand formats, fixed pops and
 * pushes, how its pops grow, and its control-flow kind. It then uses that table to turn a method
 * body's bytes into Instruction records. Decode works in two passes. The first pass reads every
 * instruction from start to end and keeps its raw branch targets. The second pass walks from the
 * entry and the exception handlers to mark which instructions are reachable, and only a reachable
 * instruction whose target is not an instruction start makes decoding fail. CheckOperands checks
 * pool indexes against a parsed block, and StackEffectOf adds multiname runtime parts and argument
 * counts to the table's fixed counts.
 */
#include "engine/as3/abc_opcodes.h"

#include <cstdio>
#include <algorithm>
#include <initializer_list>

namespace tarnel::as3 {
namespace {

using O = Operand;
namespace sr = stack_rule;

// Operands are stored in the order given, and operandCount counts them, so the list may hold at
// most four entries to fit the operands array. mnOperand and argOperand are positions in that
// list, and -1 means the instruction has no such operand. Pops and pushes are narrowed to int8.
OpcodeInfo Op(uint8_t code, const char* name, std::initializer_list<Operand> ops, int pops, int pushes,
              uint8_t rule = sr::Fixed, int mnOperand = -1, int argOperand = -1, uint8_t flowKind = flow::None) {
    OpcodeInfo info;
    info.code = code;
    info.name = name;
    for (Operand o : ops) info.operands[info.operandCount++] = o;
    info.pops = static_cast<int8_t>(pops);
    info.pushes = static_cast<int8_t>(pushes);
    info.stackRule = rule;
    info.multinameOperand = static_cast<int8_t>(mnOperand);
    info.argCountOperand = static_cast<int8_t>(argOperand);
    info.flow = flowKind;
    return info;
}

// Instructions that take a multiname (and possibly its runtime parts).
OpcodeInfo NameOp(uint8_t code, const char* name, int pops, int pushes) {
    // The multiname is always operand 0, so StackEffectOf can add that multiname's runtime parts
    // to the fixed pops.
    return Op(code, name, {O::Multiname}, pops, pushes, sr::MultinameParts, 0);
}
// Calls through a multiname with an argument count.
OpcodeInfo CallOp(uint8_t code, const char* name, int pushes) {
    // One fixed pop plus the multiname's runtime parts plus the count in operand 1. For example,
    // callproperty with a multiname that has no runtime parts and an argument count of 3 pops 1 +
    // 0 + 3 = 4 and pushes 1.
    return Op(code, name, {O::Multiname, O::U30}, 1, pushes, sr::MultinameParts | sr::ArgCount, 0, 1);
}
OpcodeInfo BranchOp(uint8_t code, const char* name, int pops) {
    // Conditional branches carry one S24 offset. Their pops are the values they test, and they
    // push nothing.
    return Op(code, name, {O::S24}, pops, 0, sr::Fixed, -1, -1, flow::Branch);
}

// Indexed directly by opcode byte. known separates registered opcodes from the default-constructed
// entries that fill every other slot.
struct OpcodeTable {
    std::array<OpcodeInfo, 256> entries{};
    std::array<bool, 256> known{};

    // A later Add with the same code would replace the earlier entry.
    void Add(const OpcodeInfo& info) {
        entries[info.code] = info;
        known[info.code] = true;
    }

    OpcodeTable() {
        Add(Op(0x01, "bkpt", {}, 0, 0));
        Add(Op(0x02, "nop", {}, 0, 0));
        Add(Op(0x03, "throw", {}, 1, 0, sr::Fixed, -1, -1, flow::Throw));
        Add(NameOp(0x04, "getsuper", 1, 1));
        Add(NameOp(0x05, "setsuper", 2, 0));
        Add(Op(0x06, "dxns", {O::String}, 0, 0));
        Add(Op(0x07, "dxnslate", {}, 1, 0));
        Add(Op(0x08, "kill", {O::U30}, 0, 0));
        Add(Op(0x09, "label", {}, 0, 0));
        Add(BranchOp(0x0C, "ifnlt", 2));
        Add(BranchOp(0x0D, "ifnle", 2));
        Add(BranchOp(0x0E, "ifngt", 2));
        Add(BranchOp(0x0F, "ifnge", 2));
        Add(Op(0x10, "jump", {O::S24}, 0, 0, sr::Fixed, -1, -1, flow::Jump));
        Add(BranchOp(0x11, "iftrue", 1));
        Add(BranchOp(0x12, "iffalse", 1));
        Add(BranchOp(0x13, "ifeq", 2));
        Add(BranchOp(0x14, "ifne", 2));
        Add(BranchOp(0x15, "iflt", 2));
        Add(BranchOp(0x16, "ifle", 2));
        Add(BranchOp(0x17, "ifgt", 2));
        Add(BranchOp(0x18, "ifge", 2));
        Add(BranchOp(0x19, "ifstricteq", 2));
        Add(BranchOp(0x1A, "ifstrictne", 2));
        // One LookupSwitch operand stands for the default offset, the case count and all case
        // offsets. Decode fills args[0] and args[1] itself.
        Add(Op(0x1B, "lookupswitch", {O::LookupSwitch}, 1, 0, sr::Fixed, -1, -1, flow::Switch));
        Add(Op(0x1C, "pushwith", {}, 1, 0));
        Add(Op(0x1D, "popscope", {}, 0, 0));
        Add(Op(0x1E, "nextname", {}, 2, 1));
        Add(Op(0x1F, "hasnext", {}, 2, 1));
        Add(Op(0x20, "pushnull", {}, 0, 1));
        Add(Op(0x21, "pushundefined", {}, 0, 1));
        Add(Op(0x23, "nextvalue", {}, 2, 1));
        Add(Op(0x24, "pushbyte", {O::S8}, 0, 1));
        Add(Op(0x25, "pushshort", {O::U30}, 0, 1));
        Add(Op(0x26, "pushtrue", {}, 0, 1));
        Add(Op(0x27, "pushfalse", {}, 0, 1));
        Add(Op(0x28, "pushnan", {}, 0, 1));
        Add(Op(0x29, "pop", {}, 1, 0));
        Add(Op(0x2A, "dup", {}, 1, 2));
        Add(Op(0x2B, "swap", {}, 2, 2));
        Add(Op(0x2C, "pushstring", {O::String}, 0, 1));
        Add(Op(0x2D, "pushint", {O::Int}, 0, 1));
        Add(Op(0x2E, "pushuint", {O::UInt}, 0, 1));
        Add(Op(0x2F, "pushdouble", {O::Double}, 0, 1));
        Add(Op(0x30, "pushscope", {}, 1, 0));
        Add(Op(0x31, "pushnamespace", {O::Namespace}, 0, 1));
        Add(Op(0x32, "hasnext2", {O::U30, O::U30}, 0, 1));
        // Domain memory (Alchemy): loads take an address, stores a value and an address.
        Add(Op(0x35, "li8", {}, 1, 1));
        Add(Op(0x36, "li16", {}, 1, 1));
        Add(Op(0x37, "li32", {}, 1, 1));
        Add(Op(0x38, "lf32", {}, 1, 1));
        Add(Op(0x39, "lf64", {}, 1, 1));
        Add(Op(0x3A, "si8", {}, 2, 0));
        Add(Op(0x3B, "si16", {}, 2, 0));
        Add(Op(0x3C, "si32", {}, 2, 0));
        Add(Op(0x3D, "sf32", {}, 2, 0));
        Add(Op(0x3E, "sf64", {}, 2, 0));
        Add(Op(0x40, "newfunction", {O::Method}, 0, 1));
        // Fixed pops of 2 plus the argument count in operand 0.
        Add(Op(0x41, "call", {O::U30}, 2, 1, sr::ArgCount, -1, 0));
        Add(Op(0x42, "construct", {O::U30}, 1, 1, sr::ArgCount, -1, 0));
        // The argument count is operand 1 here, after the first U30.
        Add(Op(0x43, "callmethod", {O::U30, O::U30}, 1, 1, sr::ArgCount, -1, 1));
        Add(Op(0x44, "callstatic", {O::Method, O::U30}, 1, 1, sr::ArgCount, -1, 1));
        Add(CallOp(0x45, "callsuper", 1));
        Add(CallOp(0x46, "callproperty", 1));
        Add(Op(0x47, "returnvoid", {}, 0, 0, sr::Fixed, -1, -1, flow::Return));
        Add(Op(0x48, "returnvalue", {}, 1, 0, sr::Fixed, -1, -1, flow::Return));
        Add(Op(0x49, "constructsuper", {O::U30}, 1, 0, sr::ArgCount, -1, 0));
        Add(CallOp(0x4A, "constructprop", 1));
        Add(CallOp(0x4C, "callproplex", 1));
        Add(CallOp(0x4E, "callsupervoid", 0));
        Add(CallOp(0x4F, "callpropvoid", 0));
        Add(Op(0x50, "sxi1", {}, 1, 1));
        Add(Op(0x51, "sxi8", {}, 1, 1));
        Add(Op(0x52, "sxi16", {}, 1, 1));
        Add(Op(0x53, "applytype", {O::U30}, 1, 1, sr::ArgCount, -1, 0));
        // newobject pops a name and a value per property, so ArgPairs adds twice the count. For
        // example, 3 properties pop 6.
        Add(Op(0x55, "newobject", {O::U30}, 0, 1, sr::ArgPairs, -1, 0));
        Add(Op(0x56, "newarray", {O::U30}, 0, 1, sr::ArgCount, -1, 0));
        Add(Op(0x57, "newactivation", {}, 0, 1));
        Add(Op(0x58, "newclass", {O::Class}, 1, 1));
        Add(NameOp(0x59, "getdescendants", 1, 1));
        Add(Op(0x5A, "newcatch", {O::Exception}, 0, 1));
        Add(NameOp(0x5D, "findpropstrict", 0, 1));
        Add(NameOp(0x5E, "findproperty", 0, 1));
        Add(Op(0x5F, "finddef", {O::Multiname}, 0, 1));
        Add(Op(0x60, "getlex", {O::Multiname}, 0, 1));
        Add(NameOp(0x61, "setproperty", 2, 0));
        Add(Op(0x62, "getlocal", {O::U30}, 0, 1));
        Add(Op(0x63, "setlocal", {O::U30}, 1, 0));
        Add(Op(0x64, "getglobalscope", {}, 0, 1));
        Add(Op(0x65, "getscopeobject", {O::U8}, 0, 1));
        Add(NameOp(0x66, "getproperty", 1, 1));
        Add(Op(0x67, "getouterscope", {O::U30}, 0, 1));
        Add(NameOp(0x68, "initproperty", 2, 0));
        Add(NameOp(0x6A, "deleteproperty", 1, 1));
        Add(Op(0x6C, "getslot", {O::U30}, 1, 1));
        Add(Op(0x6D, "setslot", {O::U30}, 2, 0));
        Add(Op(0x6E, "getglobalslot", {O::U30}, 0, 1));
        Add(Op(0x6F, "setglobalslot", {O::U30}, 1, 0));
        Add(Op(0x70, "convert_s", {}, 1, 1));
        Add(Op(0x71, "esc_xelem", {}, 1, 1));
        Add(Op(0x72, "esc_xattr", {}, 1, 1));
        Add(Op(0x73, "convert_i", {}, 1, 1));
        Add(Op(0x74, "convert_u", {}, 1, 1));
        Add(Op(0x75, "convert_d", {}, 1, 1));
        Add(Op(0x76, "convert_b", {}, 1, 1));
        Add(Op(0x77, "convert_o", {}, 1, 1));
        Add(Op(0x78, "checkfilter", {}, 1, 1));
        Add(Op(0x80, "coerce", {O::Multiname}, 1, 1));
        Add(Op(0x81, "coerce_b", {}, 1, 1));
        Add(Op(0x82, "coerce_a", {}, 1, 1));
        Add(Op(0x83, "coerce_i", {}, 1, 1));
        Add(Op(0x84, "coerce_d", {}, 1, 1));
        Add(Op(0x85, "coerce_s", {}, 1, 1));
        Add(Op(0x86, "astype", {O::Multiname}, 1, 1));
        Add(Op(0x87, "astypelate", {}, 2, 1));
        Add(Op(0x88, "coerce_u", {}, 1, 1));
        Add(Op(0x89, "coerce_o", {}, 1, 1));
        Add(Op(0x90, "negate", {}, 1, 1));
        Add(Op(0x91, "increment", {}, 1, 1));
        Add(Op(0x92, "inclocal", {O::U30}, 0, 0));
        Add(Op(0x93, "decrement", {}, 1, 1));
        Add(Op(0x94, "declocal", {O::U30}, 0, 0));
        Add(Op(0x95, "typeof", {}, 1, 1));
        Add(Op(0x96, "not", {}, 1, 1));
        Add(Op(0x97, "bitnot", {}, 1, 1));
        const char* binary[] = {"add",          "subtract", "multiply",   "divide",      "modulo",        "lshift",
                                "rshift",       "urshift",  "bitand",     "bitor",       "bitxor",        "equals",
                                "strictequals", "lessthan", "lessequals", "greaterthan", "greaterequals", "instanceof"};
        // The 18 binary operators occupy consecutive codes, from 0xA0 ("add") to 0xB1
        // ("instanceof"). Each one pops 2 and pushes 1.
        for (int i = 0; i < 18; ++i) Add(Op(static_cast<uint8_t>(0xA0 + i), binary[i], {}, 2, 1));
        Add(Op(0xB2, "istype", {O::Multiname}, 1, 1));
        Add(Op(0xB3, "istypelate", {}, 2, 1));
        Add(Op(0xB4, "in", {}, 2, 1));
        Add(Op(0xC0, "increment_i", {}, 1, 1));
        Add(Op(0xC1, "decrement_i", {}, 1, 1));
        Add(Op(0xC2, "inclocal_i", {O::U30}, 0, 0));
        Add(Op(0xC3, "declocal_i", {O::U30}, 0, 0));
        Add(Op(0xC4, "negate_i", {}, 1, 1));
        Add(Op(0xC5, "add_i", {}, 2, 1));
        Add(Op(0xC6, "subtract_i", {}, 2, 1));
        Add(Op(0xC7, "multiply_i", {}, 2, 1));
        const char* getlocals[] = {"getlocal0", "getlocal1", "getlocal2", "getlocal3"};
        const char* setlocals[] = {"setlocal0", "setlocal1", "setlocal2", "setlocal3"};
        // The short local forms are 0xD0 to 0xD3 for get and 0xD4 to 0xD7 for set. They take no
        // operand because the register is part of the opcode.
        for (int i = 0; i < 4; ++i) {
            Add(Op(static_cast<uint8_t>(0xD0 + i), getlocals[i], {}, 0, 1));
            Add(Op(static_cast<uint8_t>(0xD4 + i), setlocals[i], {}, 1, 0));
        }
        // debug: type, register name, register, extra.
        Add(Op(0xEF, "debug", {O::U8, O::String, O::U8, O::U30}, 0, 0));
        Add(Op(0xF0, "debugline", {O::U30}, 0, 0));
        Add(Op(0xF1, "debugfile", {O::String}, 0, 0));
        Add(Op(0xF2, "bkptline", {O::U30}, 0, 0));
        Add(Op(0xF3, "timestamp", {}, 0, 0));
    }
};

// A function-local static, so the table is built once, on the first lookup.
const OpcodeTable& Table() {
    static const OpcodeTable table;
    return table;
}

// Reads within one body; any read past the end sets failed.
struct CodeCursor {
    // pos only advances on successful reads, so it never passes code.size(). That keeps
    // code.size() - pos valid in Decode.
    std::span<const uint8_t> code;
    size_t pos = 0;
    bool failed = false;

    // Past the end this returns 0 and sets failed instead of throwing, so a multi-byte read simply
    // finishes with zeros and the caller checks failed once afterwards.
    uint8_t U8() {
        if (pos >= code.size()) {
            failed = true;
            return 0;
        }
        return code[pos++];
    }
    // Variable-length: 7 bits per byte, least significant byte first, with the high bit meaning
    // another byte follows, up to five bytes. For example, the bytes 0x85 0x01 give 5 | (1 << 7) =
    // 133.
    uint32_t U30() {
        uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t b = U8();
            value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        return value;
    }
    // Three bytes, least significant first, sign-extended from bit 23. For example, FD FF FF gives
    // 0xFFFFFD, whose bit 23 is set, so the result is 0xFFFFFFFD = -3.
    int32_t S24() {
        uint32_t v = U8();
        v |= static_cast<uint32_t>(U8()) << 8;
        v |= static_cast<uint32_t>(U8()) << 16;
        if (v & 0x800000u) v |= 0xFF000000u;
        return static_cast<int32_t>(v);
    }
};

// Suffix added to every decoder error message.
std::string At(uint32_t offset) { return " at code offset " + std::to_string(offset); }

// Relative offsets may point anywhere; kept as 64-bit until checked.
int64_t RawTarget(int64_t base, int32_t relative) { return base + relative; }

} // namespace

// Returns nullptr for bytes that were never added, such as 0x00 or 0x22.
const OpcodeInfo* FindOpcode(uint8_t code) {
    const OpcodeTable& t = Table();
    return t.known[code] ? &t.entries[code] : nullptr;
}

namespace {

// On failure, out keeps the instructions pushed so far, and their targets stay empty because
// targets are only copied out at the very end.
bool Decode(std::span<const uint8_t> code, std::span<const uint32_t> entries, std::vector<Instruction>& out,
            std::string& error) {
    out.clear();
    // Targets as read, per instruction, before they are checked.
    std::vector<std::vector<int64_t>> raw;
    CodeCursor cur{code};
    while (cur.pos < code.size()) {
        Instruction ins;
        // The offset is taken before the opcode byte is read, so relative targets and error
        // messages refer to the opcode's position.
        ins.offset = static_cast<uint32_t>(cur.pos);
        ins.opcode = cur.U8();
        ins.info = FindOpcode(ins.opcode);
        // An unknown byte stops decoding at once. Without knowing the opcode's operand formats,
        // the decoder cannot tell where the next instruction starts.
        if (!ins.info) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", ins.opcode);
            error = std::string("unknown opcode ") + hex + At(ins.offset);
            return false;
        }
        std::vector<int64_t> targets;
        // Stops reading operands as soon as a read has run past the end.
        for (uint8_t i = 0; i < ins.info->operandCount && !cur.failed; ++i) {
            switch (ins.info->operands[i]) {
                case Operand::None: break;
                case Operand::U8: ins.args[i] = cur.U8(); break;
                case Operand::S8:
                    // The byte is sign-extended and then stored as int32 bits. For example, 0xFF
                    // becomes -1, stored as 0xFFFFFFFF, which Signed(i) turns back into -1.
                    ins.args[i] = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(cur.U8())));
                    break;
                case Operand::S24: ins.args[i] = static_cast<uint32_t>(cur.S24()); break;
                case Operand::LookupSwitch: {
                    int32_t defaultOffset = cur.S24();
                    uint32_t caseCountMinusOne = cur.U30();
                    ins.args[0] = static_cast<uint32_t>(defaultOffset);
                    ins.args[1] = caseCountMinusOne;
                    if (cur.failed) break;
                    // Each case offset takes three bytes: a huge count cannot fit.
                    uint64_t cases = uint64_t{caseCountMinusOne} + 1;
                    // Checks the case count against the bytes left before reserving, so a corrupt
                    // count cannot trigger a huge allocation. The count is widened to 64 bits so
                    // that adding 1 to 0xFFFFFFFF cannot wrap to 0.
                    if (cases * 3 > code.size() - cur.pos) {
                        cur.failed = true;
                        break;
                    }
                    targets.reserve(static_cast<size_t>(cases) + 1);
                    // lookupswitch offsets are relative to the lookupswitch opcode itself, not to
                    // the end of the instruction. The default target comes first, then each case
                    // in order.
                    targets.push_back(RawTarget(ins.offset, defaultOffset));
                    for (uint64_t c = 0; c < cases; ++c) targets.push_back(RawTarget(ins.offset, cur.S24()));
                    break;
                }
                // Covers U30 and every pool or list index, all of which are encoded as U30.
                default: ins.args[i] = cur.U30(); break;
            }
        }
        if (cur.failed) {
            error = std::string(ins.info->name) + " runs past the end of the code" + At(ins.offset);
            return false;
        }
        ins.length = static_cast<uint32_t>(cur.pos - ins.offset);
        // Branch and jump offsets count from the end of the instruction. For example, a jump at
        // offset 10 with length 4 and offset -6 targets 10 + 4 - 6 = 8.
        if (ins.info->flow & (flow::Branch | flow::Jump))
            targets.push_back(RawTarget(int64_t{ins.offset} + ins.length, ins.Signed(0)));
        out.push_back(std::move(ins));
        raw.push_back(std::move(targets));
    }

    // Instruction number at each instruction start, -1 elsewhere.
    std::vector<int32_t> at(code.size(), -1);
    // Marks each instruction start with its position in out. Any offset that stays at -1 falls
    // inside an instruction.
    for (size_t i = 0; i < out.size(); ++i) at[out[i].offset] = static_cast<int32_t>(i);
    // A target is valid only if it lies inside the code and is an instruction start. A target
    // equal to code.size() is rejected.
    auto valid = [&](int64_t t) {
        return t >= 0 && t < static_cast<int64_t>(code.size()) && at[static_cast<size_t>(t)] >= 0;
    };

    // Only code that can run must branch to instruction starts: compilers
    // leave dead jumps after a return whose target lies beyond the code.
    for (Instruction& ins : out) ins.reachable = false;
    std::vector<uint32_t> work;
    // Callers must pass a valid target, because at[t] is used as an index without a check. Each
    // instruction is pushed onto the work list at most once, since it is marked before the push.
    auto visit = [&](int64_t t) {
        Instruction& ins = out[static_cast<size_t>(at[static_cast<size_t>(t)])];
        if (!ins.reachable) {
            ins.reachable = true;
            work.push_back(static_cast<uint32_t>(at[static_cast<size_t>(t)]));
        }
    };
    // Offset 0 is always the first instruction when out is not empty, so it needs no validity
    // check.
    if (!out.empty()) visit(0);
    for (uint32_t e : entries) {
        // An exception handler must land on an instruction start even if no code ever jumps there;
        // otherwise decoding fails.
        if (!valid(e)) {
            error = "exception handler at " + std::to_string(e) + " is not an instruction start";
            return false;
        }
        visit(e);
    }
    while (!work.empty()) {
        size_t i = work.back();
        work.pop_back();
        const Instruction& ins = out[i];
        // Only reachable instructions have their targets checked. An unreachable jump whose target
        // lies past the code is accepted.
        for (int64_t t : raw[i]) {
            if (!valid(t)) {
                error = std::string(ins.info->name) + " target " + std::to_string(t) +
                        (t >= 0 && t < static_cast<int64_t>(code.size()) ? " is inside an instruction"
                                                                         : " is outside the code") +
                        At(ins.offset);
                return false;
            }
            visit(t);
        }
        // Conditional branches and ordinary instructions continue to the next instruction. When
        // the last instruction falls through, the walk simply ends without an error.
        bool fallsThrough = !(ins.info->flow & (flow::Jump | flow::Switch | flow::Return | flow::Throw));
        if (fallsThrough && i + 1 < out.size()) visit(out[i + 1].offset);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].targets.reserve(raw[i].size());
        // Every instruction, dead or alive, gets its raw targets clamped into the range 0 to the
        // code size. For example, -5 becomes 0, and code size + 100 becomes the code size.
        for (int64_t t : raw[i])
            out[i].targets.push_back(static_cast<uint32_t>(t < 0 ? 0 : std::min<int64_t>(t, code.size())));
    }
    return true;
}

} // namespace

bool DecodeCode(std::span<const uint8_t> code, std::vector<Instruction>& out, std::string& error) {
    // Offset 0 is the only entry point.
    return Decode(code, {}, out, error);
}

bool DecodeBody(const AbcMethodBody& body, std::vector<Instruction>& out, std::string& error) {
    std::vector<uint32_t> entries;
    // Each handler's target offset becomes an extra entry point, in the order the handlers are
    // listed.
    for (const AbcException& e : body.exceptions) entries.push_back(e.target);
    return Decode(body.code, entries, out, error);
}

// Returns false with a message for the first operand whose index is at or above the size of the
// matching list. Exception operands are checked against this body's handler list, and everything
// else against the block's pools.
bool CheckOperands(const Instruction& ins, const AbcBlock& abc, const AbcMethodBody& body, std::string& error) {
    if (!ins.info) {
        error = "not a decoded instruction" + At(ins.offset);
        return false;
    }
    for (uint8_t i = 0; i < ins.info->operandCount; ++i) {
        size_t limit = 0;
        const char* what = "";
        switch (ins.info->operands[i]) {
            case Operand::Int:
                limit = abc.ints.size();
                what = "int";
                break;
            case Operand::UInt:
                limit = abc.uints.size();
                what = "uint";
                break;
            case Operand::Double:
                limit = abc.doubles.size();
                what = "double";
                break;
            case Operand::String:
                limit = abc.strings.size();
                what = "string";
                break;
            case Operand::Namespace:
                limit = abc.namespaces.size();
                what = "namespace";
                break;
            case Operand::Multiname:
                limit = abc.multinames.size();
                what = "multiname";
                break;
            case Operand::Method:
                limit = abc.methods.size();
                what = "method";
                break;
            case Operand::Class:
                limit = abc.classes.size();
                what = "class";
                break;
            case Operand::Exception:
                limit = body.exceptions.size();
                what = "exception";
                break;
            // Operands that are not indexes (None, U8, S8, U30, S24, LookupSwitch) need no range
            // check.
            default: continue;
        }
        if (ins.args[i] >= limit) {
            error = std::string(ins.info->name) + ": " + what + " index " + std::to_string(ins.args[i]) +
                    " out of range" + At(ins.offset);
            return false;
        }
    }
    return true;
}

StackEffect StackEffectOf(const Instruction& ins, const AbcBlock& abc) {
    // Falls back to looking up the opcode byte when info is not set. An unknown opcode yields zero
    // pops and zero pushes.
    const OpcodeInfo* info = ins.info ? ins.info : FindOpcode(ins.opcode);
    if (!info) return {};
    StackEffect e{info->pops, info->pushes};
    if ((info->stackRule & stack_rule::MultinameParts) && info->multinameOperand >= 0)
        e.pops += abc.Multiname(ins.args[static_cast<size_t>(info->multinameOperand)]).RuntimeParts();
    if (info->argCountOperand >= 0) {
        // Argument counts beyond any real stack are clamped so the sum stays an int.
        int64_t argc = ins.args[static_cast<size_t>(info->argCountOperand)];
        // For example, an argument count of 0xFFFFFFFF is clamped to 268435456. Even doubled for
        // ArgPairs (536870912) and added to the small fixed pops, the total stays within an int.
        if (argc > (1 << 28)) argc = 1 << 28;
        if (info->stackRule & stack_rule::ArgCount) e.pops += static_cast<int>(argc);
        if (info->stackRule & stack_rule::ArgPairs) e.pops += static_cast<int>(2 * argc);
    }
    return e;
}

} // namespace tarnel::as3

/*
 * Tests the opcode table, the decoder and the per-instruction checks on hand-built code. The
 * Decode helper runs builder bytes through DecodeCode and expects success. DecodeBody also takes a
 * method body, so its exception handlers count as entry points. Each decoded Instruction carries
 * its offset, length, operands in args, branch targets as absolute offsets and a reachability
 * flag. StackEffectOf and CheckOperands take those records together with the block their operand
 * indexes point into.
 */
#include "engine/as3/abc_opcodes.h"

#include <gtest/gtest.h>

#include <set>

#include "as3/abc_builder.h"

namespace tarnel::as3 {
namespace {

using test::AbcBuilder;
using test::Code;

// Fails the calling test if the bytes do not decode, but still returns out as DecodeCode left it.
std::vector<Instruction> Decode(const Code& code) {
    std::vector<Instruction> out;
    std::string error;
    EXPECT_TRUE(DecodeCode(code.bytes, out, error)) << error;
    return out;
}

// For all 256 byte values, FindOpcode must return an entry exactly for the published codes. Each
// entry must carry its own code, and no two entries may share a name.
TEST(AbcOpcodes, TableCoversThePublishedSetAndNothingElse) {
    // Every published opcode (with the domain-memory and sign-extension group).
    std::set<int> published;
    for (int c : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x23,
                  0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x40, 0x41,
                  0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4C, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x55,
                  0x56, 0x57, 0x58, 0x59, 0x5A, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
                  0x6A, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x80, 0x81, 0x82,
                  0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0xB2, 0xB3,
                  0xB4, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3})
        published.insert(c);
    // Contiguous runs of published codes are added as ranges.
    for (int c = 0x0C; c <= 0x1A; ++c) published.insert(c);
    for (int c = 0x35; c <= 0x3E; ++c) published.insert(c);
    for (int c = 0xA0; c <= 0xB1; ++c) published.insert(c);
    for (int c = 0xD0; c <= 0xD7; ++c) published.insert(c);
    std::set<std::string> names;
    for (int c = 0; c < 256; ++c) {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(c));
        EXPECT_EQ(info != nullptr, published.count(c) == 1) << std::hex << c;
        if (!info) continue;
        EXPECT_EQ(info->code, c);
        EXPECT_TRUE(names.insert(info->name).second) << info->name;
    }
    EXPECT_STREQ(FindOpcode(0x4F)->name, "callpropvoid");
    EXPECT_STREQ(FindOpcode(0xD0)->name, "getlocal0");
    EXPECT_STREQ(FindOpcode(0x49)->name, "constructsuper");
}

TEST(AbcOpcodes, DecodesEveryOperandFormat) {
    Code c;
    // 0xFF read as a signed byte gives -1 through Signed(0).
    c.Op(0x24).U8(0xFF);                  // pushbyte -1
    c.Op(0x25).U30(300);                  // pushshort
    c.Op(0xF1).U30(2);                    // debugfile
    c.Op(0xF0).U30(17);                   // debugline
    // Four one-byte operand fields give a length of 1 + 4 = 5, and args holds the values in order.
    c.Op(0xEF).U8(1).U30(3).U8(2).U30(0); // debug
    c.Op(0x53).U30(1);                    // applytype
    c.Op(0x43).U30(5).U30(2);             // callmethod
    c.Op(0x06).U30(4);                    // dxns
    c.Op(0x67).U30(1);                    // getouterscope
    c.Op(0xF2).U30(9);                    // bkptline
    c.Op(0x65).U8(1);                     // getscopeobject
    c.Op(0x32).U30(1).U30(2);             // hasnext2
    // 200 needs two u30 bytes, so the instruction takes 1 + 2 + 1 = 4 bytes.
    c.Op(0x4A).U30(200).U30(3);           // constructprop (two-byte u30)
    // Offsets count from the end of the four-byte jump, so 0 targets the very next instruction.
    c.Op(0x10).S24(0);                    // jump to the next instruction
    const uint32_t switchAt = static_cast<uint32_t>(c.bytes.size());
    // Case offsets are relative to the switch's own offset: 12 reaches switchAt + 12, just past
    // the label at switchAt + 11, and -switchAt reaches 0. A case count of 1 is followed by two
    // case offsets, so the switch takes 1 + 3 + 1 + 6 = 11 bytes.
    c.Op(0x1B).S24(12).U30(1).S24(12).S24(-static_cast<int32_t>(switchAt)); // default, two cases
    c.Op(0x09);
    c.Op(0x47);
    std::vector<Instruction> ins = Decode(c);
    // Seventeen instructions, one for each Op call above.
    ASSERT_EQ(ins.size(), 17u);
    EXPECT_EQ(ins[0].Signed(0), -1);
    EXPECT_EQ(ins[1].args[0], 300u);
    EXPECT_EQ(ins[2].args[0], 2u);
    EXPECT_EQ(ins[4].length, 5u);
    EXPECT_EQ((std::array<uint32_t, 4>{1, 3, 2, 0}), ins[4].args);
    EXPECT_EQ(ins[6].args[0], 5u);
    EXPECT_EQ(ins[6].args[1], 2u);
    EXPECT_EQ(ins[12].args[0], 200u);
    EXPECT_EQ(ins[12].length, 4u);
    EXPECT_EQ(ins[13].targets, std::vector<uint32_t>{ins[14].offset});
    const Instruction& sw = ins[14];
    EXPECT_EQ(sw.offset, switchAt);
    EXPECT_EQ(sw.length, 1u + 3 + 1 + 6);
    EXPECT_EQ(sw.args[1], 1u);
    EXPECT_EQ(sw.targets, (std::vector<uint32_t>{switchAt + 12, switchAt + 12, 0}));
    EXPECT_EQ(ins[15].offset, switchAt + 11);
    // Offsets chain: each instruction starts where the last ended.
    for (size_t i = 1; i < ins.size(); ++i) EXPECT_EQ(ins[i].offset, ins[i - 1].Next());
}

TEST(AbcOpcodes, BackwardBranchIsAbsolute) {
    Code c;
    c.Op(0x09);         // 0: label
    c.Op(0x26);         // 1: pushtrue
    c.Op(0x11).S24(-6); // 2: iftrue back to 0 (end of branch is 6)
    c.Op(0x47);
    std::vector<Instruction> ins = Decode(c);
    EXPECT_EQ(ins[2].targets, std::vector<uint32_t>{0});
}

TEST(AbcOpcodes, DeadJumpsMayPointAnywhere) {
    // returnvalue ends the code that runs; the jump after it leaves the code
    // (compilers emit this), the one after that lands inside an instruction.
    Code c;
    // Layout: pushbyte at 0, returnvalue at 2, jumps at 3 and 7, returnvoid at 11, 12 bytes in
    // all. The first jump ends at 7, and +40 would reach 47, yet its target is expected as 12, the
    // code length. The second jump ends at 11, and -6 gives 5, inside the first jump, which is
    // kept as is.
    c.Op(0x24).U8(1).Op(0x48).Op(0x10).S24(40).Op(0x10).S24(-6).Op(0x47);
    std::vector<Instruction> ins = Decode(c);
    ASSERT_EQ(ins.size(), 5u);
    // Reachability stops after returnvalue, so neither jump is reached.
    EXPECT_TRUE(ins[1].reachable);
    EXPECT_FALSE(ins[2].reachable);
    EXPECT_EQ(ins[2].targets, std::vector<uint32_t>{static_cast<uint32_t>(c.bytes.size())});
    EXPECT_FALSE(ins[3].reachable);
    EXPECT_EQ(ins[3].targets, std::vector<uint32_t>{5});
}

TEST(AbcOpcodes, ExceptionHandlersAreEntries) {
    AbcMethodBody body;
    // 0: returnvoid; 1: handler: jump into the middle of itself.
    body.code = Code().Op(0x47).Op(0x10).S24(-2).bytes;
    std::vector<Instruction> out;
    std::string error;
    EXPECT_TRUE(DecodeCode(body.code, out, error)) << error;
    body.exceptions.push_back({0, 1, 1, 0, 0});
    // With the handler entry in place, DecodeBody treats the handler as an entry, so the jump's
    // bad target becomes an error.
    EXPECT_FALSE(DecodeBody(body, out, error));
    EXPECT_NE(error.find("inside an instruction"), std::string::npos) << error;
    // A handler target of 2 falls inside the jump's bytes and is reported as a handler error.
    body.exceptions[0].target = 2;
    EXPECT_FALSE(DecodeBody(body, out, error));
    EXPECT_NE(error.find("exception handler"), std::string::npos) << error;
}

TEST(AbcOpcodes, RejectsBrokenCode) {
    const struct {
        const char* what;
        std::vector<uint8_t> code;
        const char* message;
    } cases[] = {
        {"unknown opcode", {0x02, 0x33}, "unknown opcode 0x33 at code offset 1"},
        {"operand past the end", {0x2C}, "past the end"},
        {"u30 past the end", {0x46, 0x81}, "past the end"},
        {"branch into an instruction", {0x10, 0x01, 0x00, 0x00, 0x24, 0x05, 0x47}, "inside an instruction"},
        {"branch beyond the code", {0x10, 0x10, 0x00, 0x00, 0x47}, "outside the code"},
        {"branch before the code", {0x10, 0xF0, 0xFF, 0xFF}, "outside the code"},
        {"switch case outside", {0x1B, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00}, "outside the code"},
        {"huge switch table", {0x1B, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}, "past the end"},
    };
    // Each case must be rejected with an error containing the listed fragment. In "branch into an
    // instruction" the jump ends at 4, and offset 1 lands on 5, the operand byte of pushbyte.
    for (const auto& c : cases) {
        std::vector<Instruction> out;
        std::string error;
        EXPECT_FALSE(DecodeCode(c.code, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Runtime multiname kinds add stack operands: RTQNameL adds two, while RTQName and MultinameL add
// one each. For example, getsuper with rtl pops the object plus 2, which makes 3. callproperty
// with rtl and 2 arguments pops 1 + 2 + 2 = 5.
TEST(AbcOpcodes, StackEffects) {
    AbcBuilder b;
    uint32_t plain = b.Public("", "x");
    AbcMultiname m;
    m.kind = mn_kind::RTQNameL;
    uint32_t rtl = b.Add(m);
    m.kind = mn_kind::RTQName;
    m.name = b.String("y");
    uint32_t rtns = b.Add(m);
    m.kind = mn_kind::MultinameL;
    m.nsSet = b.NamespaceSet({b.Package("")});
    uint32_t late = b.Add(m);
    // The stack effects read multiname kinds from this copy of the built block.
    AbcBlock abc = b.abc;

    const struct {
        const char* what;
        uint8_t op;
        std::array<uint32_t, 4> args;
        int pops, pushes;
    } cases[] = {
        {"construct 2", 0x42, {2}, 3, 1},
        {"constructsuper 1", 0x49, {1}, 2, 0},
        {"callstatic m 2", 0x44, {0, 2}, 3, 1},
        {"callmethod 1 3", 0x43, {1, 3}, 4, 1},
        {"call 2", 0x41, {2}, 4, 1},
        {"applytype 1", 0x53, {1}, 2, 1},
        {"newclass", 0x58, {0}, 1, 1},
        {"newobject 2", 0x55, {2}, 4, 1},
        {"newarray 3", 0x56, {3}, 3, 1},
        {"getsuper x", 0x04, {plain}, 1, 1},
        {"getsuper late", 0x04, {rtl}, 3, 1},
        {"setsuper x", 0x05, {plain}, 2, 0},
        {"deleteproperty late", 0x6A, {late}, 2, 1},
        {"getdescendants x", 0x59, {plain}, 1, 1},
        {"getproperty rt ns", 0x66, {rtns}, 2, 1},
        {"setproperty late", 0x61, {rtl}, 4, 0},
        {"initproperty x", 0x68, {plain}, 2, 0},
        {"findpropstrict late", 0x5D, {late}, 1, 1},
        {"callproperty late 2", 0x46, {rtl, 2}, 5, 1},
        {"callpropvoid x 1", 0x4F, {plain, 1}, 2, 0},
        {"constructprop x 0", 0x4A, {plain, 0}, 1, 1},
        {"callsupervoid x 0", 0x4E, {plain, 0}, 1, 0},
        {"istype", 0xB2, {plain}, 1, 1},
        {"istypelate", 0xB3, {}, 2, 1},
        {"astype", 0x86, {plain}, 1, 1},
        {"astypelate", 0x87, {}, 2, 1},
        {"nextname", 0x1E, {}, 2, 1},
        {"nextvalue", 0x23, {}, 2, 1},
        {"hasnext2", 0x32, {1, 2}, 0, 1},
        {"swap", 0x2B, {}, 2, 2},
        {"dup", 0x2A, {}, 1, 2},
        {"in", 0xB4, {}, 2, 1},
        {"pushwith", 0x1C, {}, 1, 0},
        {"throw", 0x03, {}, 1, 0},
        {"negate", 0x90, {}, 1, 1},
        {"bitnot", 0x97, {}, 1, 1},
        {"decrement", 0x93, {}, 1, 1},
        {"pushnan", 0x28, {}, 0, 1},
        {"getlex", 0x60, {plain}, 0, 1},
        {"setslot", 0x6D, {1}, 2, 0},
        {"lookupswitch", 0x1B, {}, 1, 0},
        {"iftrue", 0x11, {}, 1, 0},
        {"ifstrictne", 0x1A, {}, 2, 0},
        {"si32", 0x3C, {}, 2, 0},
        {"returnvalue", 0x48, {}, 1, 0},
        {"kill", 0x08, {1}, 0, 0},
    };
    // Only opcode, info and args are filled in, so StackEffectOf is tested on operand values
    // alone.
    for (const auto& c : cases) {
        Instruction ins;
        ins.opcode = c.op;
        ins.info = FindOpcode(c.op);
        ins.args = c.args;
        StackEffect e = StackEffectOf(ins, abc);
        EXPECT_EQ(e.pops, c.pops) << c.what;
        EXPECT_EQ(e.pushes, c.pushes) << c.what;
    }
}

TEST(AbcOpcodes, OperandIndexesAreCheckedAgainstTheBlock) {
    AbcBuilder b;
    uint32_t s = b.String("hello");
    AbcMethodBody body;
    Code c;
    // s is a valid string index and s + 1 is one past it. The third instruction's operand 0 is
    // checked against the body's exception table, as the checks below show.
    c.Op(0x2C).U30(s).Op(0x2C).U30(s + 1).Op(0x5A).U30(0);
    std::vector<Instruction> ins = Decode(c);
    std::string error;
    EXPECT_TRUE(CheckOperands(ins[0], b.abc, body, error)) << error;
    EXPECT_FALSE(CheckOperands(ins[1], b.abc, body, error));
    EXPECT_NE(error.find("string index 2"), std::string::npos) << error;
    // With no exception entries, index 0 is out of range, and once one entry is added it is
    // accepted.
    EXPECT_FALSE(CheckOperands(ins[2], b.abc, body, error));
    body.exceptions.resize(1);
    EXPECT_TRUE(CheckOperands(ins[2], b.abc, body, error)) << error;
}

} // namespace
} // namespace tarnel::as3

// Loops of an action list as the flow core finds them: the actions that
// close a loop back to its first action.
#include "engine/as2/action_flow.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "as2/action_assembler.h"

namespace tarnel::as2 {
namespace {

using namespace tarnel::as2::test;

// Only the action codes these cases use, named so each built list reads as the script it builds.
enum : uint8_t { kNot = 0x12, kPop = 0x17, kGetVariable = 0x1C, kTrace = 0x26, kLess2 = 0x48, kIncrement = 0x50 };

// Pushes the name, then reads the variable: two actions, which matters when counting the action
// indices the cases expect.
Asm& Get(Asm& a, const std::string& name) { return a.Push({S(name)}).Op(kGetVariable); }

struct FlowCase {
    const char* name;
    std::function<void(Asm&)> build;
    // Keys and values are indices into the scanned action list, not byte offsets.
    std::map<uint32_t, std::vector<uint32_t>> closes; // first action of a loop -> its closing branches
};

TEST(ActionFlow, LoopsCloseBackToTheirFirstAction) {
    const FlowCase cases[] = {
        {"two do-whiles sharing their first action",
         [](Asm& a) {
             // Indices: push 0, trace 1, the read of b 2–3 and its if 4, the read of a 5–6 and its
             // if 7, so both ifs close the loop that starts at 0.
             a.Label("top").Push({I(1)}).Op(kTrace);
             Get(a, "b").If("top");
             Get(a, "a").If("top");
         },
         {{0, {4, 7}}}},
        {"for entered at its condition: the update comes first in code",
         [](Asm& a) {
             // Actions 0–3 set up and jump to the test; the update at 4 is the loop's first
             // action, and the jump at 14 branches back to it.
             a.Push({I(0)}).StoreRegister(1).Op(kPop).Jump("test");
             a.Label("inc").Push({R(1)}).Op(kIncrement).StoreRegister(1).Op(kPop);
             a.Label("test").Push({R(1), I(3)}).Op(kLess2).Op(kNot).If("end");
             a.Push({R(1)}).Op(kTrace).Jump("inc").Label("end");
         },
         {{4, {14}}}},
        {"a loop in a function body",
         [](Asm& a) {
             // The function definition is action 0, so the loop starts at 1 and its closing if is
             // 5.
             a.DefineFunction("f", {}, "fend");
             a.Label("top").Push({I(1)}).Op(kTrace);
             Get(a, "b").If("top");
             a.Label("fend").Op(kTrace);
         },
         {{1, {5}}}},
        {"a cycle entered in its middle is no loop",
         [](Asm& a) {
             // The if at 2 enters the cycle at mid, so the branch at 9 back to top closes no loop
             // and no entry is expected.
             Get(a, "c").If("mid");
             a.Label("top").Push({I(1)}).Op(kTrace);
             a.Label("mid").Push({I(2)}).Op(kTrace);
             Get(a, "d").If("top");
         },
         {}},
    };
    for (const FlowCase& c : cases) {
        Asm a;
        c.build(a);
        const std::vector<uint8_t> bytes = a.Bytes();
        std::vector<ActionView> acts;
        uint32_t stop = 0;
        ASSERT_TRUE(ScanActions(bytes, acts, stop)) << c.name;
        ActionFlow flow;
        std::string error;
        // The flow is built over the whole list, up to the end offset of the last scanned action.
        ASSERT_TRUE(BuildActionFlow(acts, acts.back().Next(), flow, error)) << c.name << ": " << error;
        std::map<uint32_t, std::vector<uint32_t>> closes;
        // Only first actions that have closing branches go into the map, so the comparison ignores
        // every empty slot.
        for (size_t i = 0; i < flow.loopCloses.size(); ++i)
            if (!flow.loopCloses[i].empty()) closes[static_cast<uint32_t>(i)] = flow.loopCloses[i];
        EXPECT_EQ(closes, c.closes) << c.name;
    }
}

} // namespace
} // namespace tarnel::as2

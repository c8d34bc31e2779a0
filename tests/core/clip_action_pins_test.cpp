// Clip actions pinned to bytes written out by hand: each read gives the
// block, each write gives the bytes back. The traps: the event fields are two
// bytes up to SWF 5 and four from 6 (where construct, keyPress and dragOut
// live), a keyPress record holds its key code inside its size, and the list
// ends in an event field of 0 even when it is empty.
#include <gtest/gtest.h>

#include "core/pin_bits.h"
#include "engine/core/clip_actions.h"

namespace tarnel::test {
namespace {

struct ClipPin {
    const char* name;
    uint8_t version;
    ClipActionsBlock block;
    std::string bytes;
};

std::vector<ClipPin> Pins() {
    std::vector<ClipPin> pins;
    ClipActionsBlock v5;
    v5.allEvents = clipevent::Load | clipevent::EnterFrame | clipevent::Press;
    v5.events = {{clipevent::Load | clipevent::EnterFrame, 0, {0x07, 0x00}}, {clipevent::Press, 0, {0x00}}};
    pins.push_back({"SWF 5: two-byte event fields", 5, v5,
                    "00 00 03 04 "             // reserved, all events
                    "03 00 02 00 00 00 07 00 " // load, enterFrame: stop, end
                    "00 04 01 00 00 00 00 "    // press: end
                    "00 00"});

    ClipActionsBlock v6;
    v6.allEvents = clipevent::KeyPress | clipevent::Construct | clipevent::Initialize | clipevent::DragOut;
    v6.events = {{clipevent::KeyPress, 13, {0x07, 0x00}},
                 {clipevent::Construct | clipevent::Initialize | clipevent::DragOut, 0, {0x00}}};
    pins.push_back({"SWF 6: four-byte event fields, a keyPress code inside the record's size", 6, v6,
                    "00 00 00 02 07 00 "
                    "00 00 02 00 03 00 00 00 0D 07 00 " // keyPress Enter: stop, end
                    "00 02 05 00 01 00 00 00 00 "       // initialize, construct, dragOut: end
                    "00 00 00 00"});

    pins.push_back({"SWF 5: an empty list is its end alone", 5, {}, "00 00 00 00 00 00"});
    pins.push_back({"SWF 6: an empty list is its end alone", 6, {}, "00 00 00 00 00 00 00 00 00 00"});
    return pins;
}

TEST(ClipActionPins, ReadGivesTheBlockAndWriteGivesTheBytes) {
    for (const ClipPin& pin : Pins()) {
        SCOPED_TRACE(pin.name);
        const std::vector<uint8_t> bytes = PinBytes(pin.bytes);
        ClipActionsBlock read;
        std::string error;
        EXPECT_TRUE(ReadClipActionsBlock(bytes, pin.version, read, error)) << error;
        EXPECT_TRUE(read == pin.block);
        EXPECT_EQ(WriteClipActions(pin.block, pin.version), bytes);
    }
}

} // namespace
} // namespace tarnel::test

// Script texts of movies built in code: frame headers, button and clip
// handlers, sprites with their init actions.
#include "engine/as2/script_text.h"

#include <gtest/gtest.h>

#include "core/catalog_helpers.h"

namespace tarnel::as2 {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Body;

// Builds a tag record from its code and body bytes.
RawRecord R(uint16_t code, Bytes body = {}) { return {code, std::move(body)}; }

// Stop and play, each followed by the end byte, as the two-action lists the handlers hold.
const Bytes kStop = {0x07, 0x00};
const Bytes kPlay = {0x06, 0x00};

// A PlaceObject2 with one clip-action record per (flags, actions) pair.
Bytes PlaceWithClipActions(uint8_t version, const std::vector<std::pair<uint32_t, Bytes>>& records,
                           uint8_t keyCode = 0) {
    // Writes the PlaceObject2 body: the flags byte, depth, character and the reserved field, then
    // the OR of every record's flags, then each record, then zero flags to end the list.
    return Body([&](BitWriter& w) {
        w.UI8(place::HasClipActions | place::HasCharacter);
        w.UI16(1); // depth
        w.UI16(2); // character
        w.UI16(0); // reserved
        auto flags = [&](uint32_t f) {
            // Swaps the bytes, so flag bits 24–31 come first. For example, load, 1u << 24, becomes
            // 0x01, and keyPress, 1u << 9, lands in the third byte. Before SWF 6 only bits 24–31
            // and 16–23 survive, in two bytes, so press, 1u << 18, becomes 0x0400.
            if (version >= 6) w.UI32(((f >> 24) & 0xFF) | ((f >> 8) & 0xFF00) | ((f << 8) & 0xFF0000) | (f << 24));
            else w.UI16(static_cast<uint16_t>(((f >> 24) & 0xFF) | ((f >> 8) & 0xFF00)));
        };
        uint32_t all = 0;
        // The header word is the union of all record flags, written before the records.
        for (const auto& r : records) all |= r.first;
        flags(all);
        for (const auto& [f, actions] : records) {
            flags(f);
            // Bit 9 is keyPress; a key code byte then precedes the actions and is counted in the
            // record's size.
            const bool key = (f & (1u << 9)) != 0;
            w.UI32(static_cast<uint32_t>(actions.size() + (key ? 1 : 0)));
            if (key) w.UI8(keyCode);
            w.Bytes(actions);
        }
        // Zero flags end the clip-action list.
        flags(0);
    });
}

// Loads the records as a movie of the given version and renders script number item. A failed load
// or an index past the catalog's scripts fails the test and returns an empty text.
ScriptText TextOf(const std::vector<RawRecord>& records, size_t item, uint8_t version = 10) {
    MovieLayout layout;
    layout.version = version;
    auto doc = test::LoadRecords(records, layout);
    EXPECT_TRUE(doc);
    if (!doc) return {};
    const Catalog& c = doc->parser->catalog;
    EXPECT_LT(item, c.scripts.size());
    if (item >= c.scripts.size()) return {};
    return ScriptItemText(c, c.scripts[item], version);
}

TEST(ScriptText, MainMovieFramesCountFromOneAtEachShowFrame) {
    const ScriptText t = TextOf({R(tag::ShowFrame), R(tag::DoAction, kStop), R(tag::ShowFrame), R(tag::End)}, 0);
    // The DoAction comes after the first ShowFrame, so it belongs to frame 2.
    EXPECT_EQ(t.text, "\n//frame 2 (DOACTION)\n\nstop();\n");
    EXPECT_TRUE(t.complete);
}

TEST(ScriptText, ButtonHandlers) {
    const struct {
        const char* name;
        RawRecord button;
        const char* text;
    } cases[] = {
        {"DefineButton runs its list on release", R(tag::DefineButton, Body([](BitWriter& w) {
                                                        w.UI16(3);
                                                        w.UI8(0);
                                                        w.Bytes(kPlay);
                                                    })),
         "\non (release)\n{\n\tplay();\n}\n"},
        {"release with the Enter key, then press", R(tag::DefineButton2, Body([](BitWriter& w) {
                                                         w.UI16(3);
                                                         w.UI8(0);
                                                         w.UI16(3); // action offset: just after the (empty) record list
                                                         w.UI8(0);  // end of button records
                                                         w.UI16(6); // size of this condition record
                                                         w.UI8(0x08);
                                                         // Key code 13 goes in the upper seven bits of this
                                                         // byte, and the expected text names it <Enter>.
                                                         w.UI8(13 << 1);
                                                         w.Bytes(kStop);
                                                         // A size of 0 marks this as the last condition
                                                         // record.
                                                         w.UI16(0);
                                                         w.UI8(0x04);
                                                         w.UI8(0);
                                                         w.Bytes(kPlay);
                                                     })),
         "\non (release, keyPress \"<Enter>\")\n{\n\tstop();\n}\n\non (press)\n{\n\tplay();\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf({c.button, R(tag::End)}, 0).text, c.text);
    }
}

TEST(ScriptText, ClipHandlersAreValidActionScript) {
    // Bit positions in the flag word PlaceWithClipActions takes before it reorders the bytes.
    const uint32_t load = 1u << 24, enterFrame = 1u << 25, press = 1u << 18, keyPress = 1u << 9;
    const struct {
        const char* name;
        uint8_t version;
        std::vector<std::pair<uint32_t, Bytes>> records;
        const char* text;
    } cases[] = {
        {"one clip event a handler, in the format's order",
         6,
         {{load | enterFrame, kStop}},
         "\nonClipEvent (enterFrame)\n{\n\tstop();\n}\n\nonClipEvent (load)\n{\n\tstop();\n}\n"},
        {"button events of a clip use on", 6, {{press, kPlay}}, "\non (press)\n{\n\tplay();\n}\n"},
        {"a key press names its key", 6, {{keyPress, kPlay}}, "\non (keyPress \"a\")\n{\n\tplay();\n}\n"},
        {"two-byte flags of SWF 5", 5, {{load, kStop}}, "\nonClipEvent (load)\n{\n\tstop();\n}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key code 'a' is passed to every case but is written only for records with the
        // keyPress bit.
        const ScriptText t = TextOf(
            {R(tag::PlaceObject2, PlaceWithClipActions(c.version, c.records, 'a')), R(tag::ShowFrame), R(tag::End)}, 0,
            c.version);
        EXPECT_EQ(t.text, c.text);
        EXPECT_TRUE(t.complete);
    }
}

TEST(ScriptText, DamagedClipActionsLeaveAMarker) {
    Bytes place = PlaceWithClipActions(6, {{1u << 24, kStop}});
    // Six bytes remove the four-byte end flags and both action bytes, so the record's size runs
    // past the data.
    place.resize(place.size() - 6); // cut inside the record
    const ScriptText t = TextOf({R(tag::PlaceObject2, place), R(tag::ShowFrame), R(tag::End)}, 0);
    EXPECT_FALSE(t.complete);
    EXPECT_NE(t.text.find("// ["), std::string::npos);
}

TEST(ScriptText, SpriteFramesThenItsTopLevelInitAction) {
    // DoInitAction starts with the two-byte sprite id, 5 here, then the play action list.
    const Bytes init = {5, 0, 0x06, 0x00};
    const ScriptText t =
        TextOf({R(tag::DefineSprite,
                  EncodeSpriteBody(5, 2, {R(tag::ShowFrame), R(tag::DoAction, kStop), R(tag::ShowFrame), R(tag::End)})),
                R(tag::DoInitAction, init), R(tag::ShowFrame), R(tag::End)},
               0);
    // The sprite's frame text comes first, then its init action, shown as frame 1.
    EXPECT_EQ(t.text, "\n//frame 2 (DOACTION)\n\nstop();\n\n//frame 1 (DOINITACTION)\n\nplay();\n");
}

TEST(ScriptText, LineCountIsLineEndsPlusOne) {
    // Counts the newlines and adds one, so an empty text is one line and a trailing newline starts
    // a second.
    EXPECT_EQ(LineCountOf("a\nb\nc"), 3);
    EXPECT_EQ(LineCountOf(""), 1);
    EXPECT_EQ(LineCountOf("a\n"), 2);
}

} // namespace
} // namespace tarnel::as2

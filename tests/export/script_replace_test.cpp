// Replacing a script item's ActionScript 1/2 from source on a movie built
// here: the text the script view shows compiles back in place, changed
// handlers and frame scripts reach the records and survive a save, and
// source that does not compile or does not fit the item changes nothing.
#include "engine/export/script_replace.h"

#include <gtest/gtest.h>

#include "core/catalog_helpers.h"
#include "engine/core/clip_actions.h"
#include "engine/as2/script_text.h"
#include "engine/core/movie_save.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using Bytes = std::vector<uint8_t>;

// push "a"; trace; end
Bytes TraceList(char c) { return {0x96, 0x03, 0x00, 0x00, uint8_t(c), 0x00, 0x26, 0x00}; }

// Frame 1: stop(); a clip placed with one record for load and enterFrame;
// frame 2: play().
// allEvents: the block's summary of its events (as a movie may store it).
Bytes Movie(uint32_t allEvents = clipevent::Load | clipevent::EnterFrame) {
    const Bytes list = TraceList('a');
    ClipActionsBlock block;
    block.allEvents = allEvents;
    block.events = {{clipevent::Load | clipevent::EnterFrame, 0, list}};
    Bytes place{0x82, 0x01, 0x00, 0x05, 0x00}; // HasClipActions | HasCharacter, depth 1, id 5
    const Bytes actions = WriteClipActions(block, 10);
    place.insert(place.end(), actions.begin(), actions.end());
    MovieLayout layout;
    layout.frameCount = 2;
    return BuildMovie(layout, {{tag::DefineSprite, EncodeSpriteBody(5, 1, {{tag::ShowFrame, {}}, {tag::End, {}}})},
                               {tag::DoAction, {0x07, 0x00}},
                               {tag::PlaceObject2, place},
                               {tag::ShowFrame, {}},
                               {tag::DoAction, {0x06, 0x00}},
                               {tag::ShowFrame, {}},
                               {tag::End, {}}});
}

std::string MainText(const MovieDocument& doc) {
    return as2::MovieScriptText(doc.parser->catalog, doc.parser->image.version).text;
}

TEST(ReplaceScriptSource, TheShownTextCompilesBackInPlace) {
    auto doc = test::LoadMovieBytes(Movie());
    ASSERT_TRUE(doc);
    const std::string text = MainText(*doc);
    ASSERT_NE(text.find("onClipEvent (enterFrame)"), std::string::npos) << text;
    const Status r = ReplaceScriptSource(*doc, 0, text);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(MainText(*doc), text);
    EXPECT_TRUE(doc->modified.load());
    // The two handlers with one list went back into one clip event record.
    const auto* place = doc->parser->catalog.mainTags[2]->As<PlaceObject2Rec>();
    ASSERT_TRUE(place);
    std::vector<ClipEvent> events;
    std::string error;
    ASSERT_TRUE(ReadClipActions(place->clipActions, 10, events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, clipevent::Load | clipevent::EnterFrame);
}

TEST(ReplaceScriptSource, ChangesReachTheRecordsAndTheSavedMovie) {
    auto doc = test::LoadMovieBytes(Movie());
    ASSERT_TRUE(doc);
    const std::string source =
        "//frame 1 (DOACTION)\nvar n = 0;\n"
        "onClipEvent (load)\n{\n\ttrace(\"loaded\");\n}\n"
        "on (press, keyPress \"<Left>\")\n{\n\tn++;\n}\n"
        "//frame 2 (DOACTION)\nif (n > 2) {\n\tgotoAndStop(1);\n}\n";
    const Status r = ReplaceScriptSource(*doc, 0, source);
    ASSERT_TRUE(r.ok) << r.message;
    const std::string expected =
        "\n//frame 1 (DOACTION)\n\nvar n = 0;\n"
        "\nonClipEvent (load)\n{\n\ttrace(\"loaded\");\n}\n"
        "\non (press, keyPress \"<Left>\")\n{\n\tn++;\n}\n"
        "\n//frame 2 (DOACTION)\n\nif (n > 2) {\n\tgotoAndStop(1);\n}\n";
    EXPECT_EQ(MainText(*doc), expected);

    test::TempDir dir;
    const std::string path = (dir / "out.swf").string();
    ASSERT_TRUE(SaveMovie(*doc, path, false));
    auto again = CreateDocument(path, SourceKind::Swf);
    ASSERT_TRUE(LoadDocument(*again));
    EXPECT_EQ(MainText(*again), expected);
}

// A summary that differs from the records' events stays as the movie had it
// while the handlers keep their events (players may go by it); new events
// make a new one.
TEST(ReplaceScriptSource, TheBlocksEventSummaryStaysUnlessTheEventsChange) {
    auto summary = [](const MovieDocument& doc) {
        const auto* place = doc.parser->catalog.mainTags[2]->As<PlaceObject2Rec>();
        ClipActionsBlock block;
        std::string error;
        EXPECT_TRUE(place && ReadClipActionsBlock(place->clipActions, 10, block, error)) << error;
        return block.allEvents;
    };
    auto doc = test::LoadMovieBytes(Movie(0));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ReplaceScriptSource(*doc, 0, MainText(*doc)).ok);
    EXPECT_EQ(summary(*doc), 0u);
    const Status r = ReplaceScriptSource(
        *doc, 0,
        "//frame 1 (DOACTION)\nonClipEvent (load)\n{\n}\nonClipEvent (mouseDown)\n{\n}\n//frame 2 (DOACTION)\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(summary(*doc), clipevent::Load | clipevent::MouseDown);
}

TEST(ReplaceScriptSource, SourceThatDoesNotFitChangesNothing) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"//frame 1 (DOACTION)\nstop(;\n", "2:6: expected an expression but found ';'"},
        {"//frame 1 (DOACTION)\nstop();\n", "1:1: the script has 1 frame scripts where the item has 2"},
        {"//frame 1 (DOACTION)\nstop();\nonClipEvent (load)\n{\n}\nonClipEvent (load)\n{\n}\n"
         "//frame 3 (DOACTION)\nplay();\n",
         "9:1: expected the header of frame 2 (DOACTION) here"},
        {"//frame 1 (DOACTION)\n//frame 2 (DOACTION)\nonClipEvent (load)\n{\n}\nonClipEvent (load)\n{\n}\n"
         "onClipEvent (data)\n{\n}\n",
         "9:1: the script has 3 handlers where the item has 2"},
        {"//frame 1 (DOACTION)\nbreak;\n//frame 2 (DOACTION)\n", "2:1: break outside a loop or switch"},
    };
    for (const auto& c : cases) {
        auto doc = test::LoadMovieBytes(Movie());
        ASSERT_TRUE(doc);
        const std::string before = MainText(*doc);
        const Status r = ReplaceScriptSource(*doc, 0, c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.message.rfind(c.error, 0), 0u) << r.message;
        EXPECT_EQ(MainText(*doc), before);
        EXPECT_FALSE(doc->modified.load());
    }
}

} // namespace
} // namespace tarnel

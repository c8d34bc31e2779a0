// ReplaceText: the edit text's colour, text, lengths and flags change in
// place, the movie is marked modified, and a save and reload shows exactly
// those changes; other records stay untouched.
#include <gtest/gtest.h>

#include "engine/core/movie_save.h"
#include "engine/core/tag_record.h"
#include "engine/export/text_replace.h"
#include "image_test_support.h"
#include "support/test_support.h"
#include "text_test_support.h"

namespace tarnel {
namespace {

using namespace editflag;

// Builds a movie of the given version from the records, adding ShowFrame and End, and loads it.
std::unique_ptr<MovieDocument> LoadVersion(uint8_t version, const std::vector<RawRecord>& records) {
    MovieLayout layout;
    layout.version = version;
    std::vector<RawRecord> all = records;
    all.push_back({tag::ShowFrame, {}});
    all.push_back({tag::End, {}});
    return test::LoadBytes(BuildMovie(layout, all));
}

// Null when the id is missing or names a record that is not an edit text.
const EditTextDef* EditOf(const MovieDocument& doc, uint16_t id) {
    const Record* r = doc.parser->catalog.Lookup(id);
    return r ? r->As<EditTextDef>() : nullptr;
}

struct ReplaceCase {
    const char* name;
    uint8_t version;
    bool hadText;
    std::string oldText;
    uint16_t flags; // besides HasText
    // Only used when flags holds HasMaxLength.
    uint16_t maxLength;
    std::string newText; // what is passed
    // Expected record fields after the replacement.
    bool wantHasText;
    std::string wantText;
    // In these cases MaxLength moves by the change in text bytes and stops at 0: 20 + (9 - 5) =
    // 24, 20 + (3 - 9) = 14, and 3 + (2 - 15) would be negative, so 0.
    uint16_t wantMaxLength;
    // In these cases the two flags are set exactly when the text gets longer in a version 8 movie.
    bool wantAutoSizeMultiline;
};

class ReplaceTextTest : public ::testing::TestWithParam<ReplaceCase> {};

// Only colour, HasTextColor, text, HasText, MaxLength, AutoSize and
// Multiline change; the saved movie reads back with exactly those changes.
TEST_P(ReplaceTextTest, ChangesOnlyTheNamedFields) {
    const ReplaceCase c = GetParam();
    EditTextDef before = test::EditText(3, c.hadText ? &c.oldText : nullptr, c.flags);
    before.maxLength = c.maxLength;
    // A layout block with a left margin of 40 gives the record fields that must come through the
    // replacement unchanged.
    before.flags |= HasLayout;
    before.leftMargin = 40;
    const std::string other = "other";
    // Edit text 4 and the background colour are records that ReplaceText must not touch.
    const std::vector<RawRecord> records = {
        test::RecordOf(tag::DefineEditText, before),
        test::RecordOf(tag::DefineEditText, test::EditText(4, &other)),
        {tag::SetBackgroundColor, {1, 2, 3}},
    };
    auto doc = LoadVersion(c.version, records);
    ASSERT_TRUE(doc);
    // Length before the change, for the size arithmetic below.
    const uint32_t oldLength = doc->parser->catalog.Lookup(3)->header.length;
    const Rgba color{10, 20, 30, 40};

    ASSERT_TRUE(ReplaceText(*doc, c.newText, 3, color));
    EXPECT_TRUE(doc->modified);

    EditTextDef want = before;
    want.color = color;
    want.flags |= HasTextColor;
    want.flags = c.wantHasText ? (want.flags | HasText) : (want.flags & ~HasText);
    want.initialText = c.wantHasText ? c.wantText : "";
    want.maxLength = c.wantMaxLength;
    if (c.wantAutoSizeMultiline) want.flags |= AutoSize | Multiline;
    EXPECT_EQ(*EditOf(*doc, 3), want);
    const Record& rec = *doc->parser->catalog.Lookup(3);
    // Each text counts one terminating byte when present. For GrowsInVersion8 that is (9 + 1) - (5
    // + 1) = 4, plus 4 colour bytes because HasTextColor was clear, so the record grows by 8.
    const int64_t textChange =
        int64_t(want.initialText.size() + (c.wantHasText ? 1 : 0)) - int64_t(c.hadText ? c.oldText.size() + 1 : 0);
    const int64_t colorBytes = (c.flags & HasTextColor) ? 0 : 4;
    EXPECT_EQ(int64_t(rec.header.length), int64_t(oldLength) + textChange + colorBytes);
    // The short header keeps the code in the top ten bits and a length capped at 63 in the low
    // six; LongTextTakesALongHeader passes 63 here.
    EXPECT_EQ(rec.header.raw, uint16_t(tag::DefineEditText << 6 | std::min<uint32_t>(rec.header.length, 63)));

    // The item shows the new colour and text.
    for (const TextItem& item : doc->parser->catalog.texts) {
        if (item.characterId != 3) continue;
        EXPECT_EQ(item.color, color);
        EXPECT_EQ(item.initialText, want.initialText);
    }

    test::TempDir dir;
    ASSERT_TRUE(SaveMovie(*doc, (dir / "saved.swf").string(), false));
    auto again = test::LoadBytes(test::ReadFileBytes(dir / "saved.swf"));
    ASSERT_TRUE(again);
    // The document's file length must already equal that of the saved and reloaded file.
    EXPECT_EQ(again->parser->image.fileLength, doc->parser->image.fileLength);
    ASSERT_TRUE(EditOf(*again, 3));
    EXPECT_EQ(*EditOf(*again, 3), want);
    EXPECT_EQ(*EditOf(*again, 4), test::EditText(4, &other));
    const auto& a = doc->parser->catalog.mainTags;
    const auto& b = again->parser->catalog.mainTags;
    ASSERT_EQ(a.size(), b.size());
    // Every main record must match after the round trip, which is what shows that no other record
    // changed.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(SameRecord(*a[i], *b[i])) << "record " << i;
}

// Each case: name, version, old text and its flags, old MaxLength, text passed, then the expected
// HasText, text, MaxLength and AutoSize/Multiline.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTextTest,
    ::testing::Values(
        // 5 bytes become 9 in a version 8 movie: the field grows to fit.
        ReplaceCase{"GrowsInVersion8", 8, true, "hello", HasMaxLength, 20, "hello you", true, "hello you", 24, true},
        ReplaceCase{"GrowsInVersion5", 5, true, "hello", HasMaxLength, 20, "hello you", true, "hello you", 24, false},
        ReplaceCase{"Shrinks", 8, true, "hello you", HasMaxLength | HasTextColor, 20, "hey", true, "hey", 14, false},
        ReplaceCase{"MaxLengthStopsAtZero", 8, true, "a long old text", HasMaxLength, 3, "ab", true, "ab", 0, false},
        ReplaceCase{"NoMaxLengthField", 8, true, "abc", 0, 0, "abcdef", true, "abcdef", 0, true},
        ReplaceCase{"HadNoText", 8, false, "", HasMaxLength, 2, "new", true, "new", 5, true},
        ReplaceCase{"EmptyClearsText", 8, true, "abc", HasMaxLength, 9, "", false, "", 6, false},
        ReplaceCase{"NulEndsTheText", 8, true, "abc", 0, 0, std::string("de\0f", 4), true, "de", 0, false},
        ReplaceCase{"LongTextTakesALongHeader", 8, true, "x", 0, 0, std::string(100, 'y'), true, std::string(100, 'y'),
                    0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A static text is not an edit text: the call still returns true, but the record, its length and
// the modified mark stay as they were.
TEST(ReplaceText, StaticTextKeepsItsRecord) {
    std::vector<RawRecord> records = {test::FontRecord(tag::DefineFont2, 1, {'a'}, false),
                                      test::StaticTextRecord(tag::DefineText, 2, {test::Run(1, {0})})};
    auto doc = LoadVersion(8, records);
    ASSERT_TRUE(doc);
    const StaticTextDef before = *doc->parser->catalog.Lookup(2)->As<StaticTextDef>();
    const uint32_t length = doc->parser->catalog.Lookup(2)->header.length;
    EXPECT_TRUE(ReplaceText(*doc, "new", 2, Rgba{1, 2, 3, 4}));
    EXPECT_EQ(*doc->parser->catalog.Lookup(2)->As<StaticTextDef>(), before);
    EXPECT_EQ(doc->parser->catalog.Lookup(2)->header.length, length);
    EXPECT_FALSE(doc->modified);
}

TEST(ReplaceText, FailsWithoutMovieOrId) {
    const std::string t = "abc";
    auto doc = LoadVersion(8, {test::RecordOf(tag::DefineEditText, test::EditText(3, &t))});
    ASSERT_TRUE(doc);
    // Id 0 and an id that names no record both fail without marking the movie modified.
    EXPECT_FALSE(ReplaceText(*doc, "x", 0, {}));
    EXPECT_FALSE(ReplaceText(*doc, "x", 99, {}));
    EXPECT_FALSE(doc->modified);
    // A document created with no loaded movie makes ReplaceText fail too.
    auto empty = CreateDocument("none.swf", SourceKind::Swf);
    EXPECT_FALSE(ReplaceText(*empty, "x", 3, {}));
}

TEST(ReplaceText, EditTextInsideASprite) {
    const std::string t = "in";
    const std::vector<RawRecord> children = {
        test::RecordOf(tag::DefineEditText, test::EditText(6, &t)), {tag::ShowFrame, {}}, {tag::End, {}}};
    // Edit text 6 exists only among the sprite's child records, so replacing it and saving it both
    // have to reach inside the sprite.
    auto doc = LoadVersion(8, {{tag::DefineSprite, EncodeSpriteBody(5, 1, children)}});
    ASSERT_TRUE(doc);
    ASSERT_TRUE(ReplaceText(*doc, "inside", 6, Rgba{9, 9, 9, 9}));
    test::TempDir dir;
    ASSERT_TRUE(SaveMovie(*doc, (dir / "s.swf").string(), false));
    auto again = test::LoadBytes(test::ReadFileBytes(dir / "s.swf"));
    ASSERT_TRUE(again && EditOf(*again, 6));
    EXPECT_EQ(EditOf(*again, 6)->initialText, "inside");
}

} // namespace
} // namespace tarnel

// Text files of static texts over every kind of font, with and without
// ShiftJIS; text files of edit texts; the text and code-table strings.
#include <gtest/gtest.h>

#include "engine/core/tag_record.h"
#include "engine/export/font_codes.h"
#include "engine/export/text_export.h"
#include "image_test_support.h"
#include "support/test_support.h"
#include "text_test_support.h"

namespace tarnel {
namespace {

using test::Bytes;

// Two codes, so glyph 0 is 'H' and glyph 1 is 'i'.
const std::vector<uint16_t> kHi = {'H', 'i'};
// A two-byte code followed by the one-byte code 0x41.
const std::vector<uint16_t> kSjis = {0x82A0, 0x41};
// The FF FE mark, then 'H' and 'i' as UTF-16LE, a CR LF that ends the record and a second CR LF
// that ends the file.
const Bytes kHiFile = {0xFF, 0xFE, 0x48, 0x00, 0x69, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x0A, 0x00};
// Under ShiftJIS the codes are written as bytes, with the high byte of the two-byte code first;
// there is no mark and CR LF takes one byte per character.
const Bytes kSjisFile = {0x82, 0xA0, 0x41, 0x0D, 0x0A, 0x0D, 0x0A};

// Fonts of one kind with the codes, DefineFont followed by its info.
std::vector<RawRecord> Font(uint16_t code, uint16_t id, const std::vector<uint16_t>& codes, bool sjis) {
    std::vector<RawRecord> out = {test::FontRecord(code, id, codes, sjis)};
    // Only DefineFont keeps its codes in a separate DefineFontInfo record; DefineFont2 and
    // DefineFont3 carry their table in the font record itself.
    if (code == tag::DefineFont) out.push_back(test::FontInfoRecord(id, codes, sjis));
    return out;
}

// Loads the records, looks up textId and encodes it; an id that did not parse as a static text
// gives empty bytes, so the comparison fails instead of dereferencing null.
Bytes TextFile(const std::vector<RawRecord>& records, uint16_t textId) {
    auto doc = test::LoadBuilt(records);
    EXPECT_TRUE(doc);
    const Record* rec = doc->parser->catalog.Lookup(textId);
    const StaticTextDef* t = rec ? rec->As<StaticTextDef>() : nullptr;
    EXPECT_TRUE(t) << "text " << textId << " did not parse";
    return t ? EncodeStaticTextFile(doc->parser->catalog, *t) : Bytes{};
}

struct FontCase {
    const char* name;
    uint16_t fontCode;
    bool sjis;
    // The text record's kind, chosen apart from the font's kind, so DefineText and DefineText2
    // both meet more than one font kind.
    uint16_t textCode;
};

class StaticTextFileTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(StaticTextFileTest, OneRecordOfTwoGlyphs) {
    const FontCase c = GetParam();
    std::vector<RawRecord> records = Font(c.fontCode, 1, c.sjis ? kSjis : kHi, c.sjis);
    // Glyph indices 0 and 1 select the font's two codes in order.
    records.push_back(test::StaticTextRecord(c.textCode, 2, {test::Run(1, {0, 1})}));
    EXPECT_EQ(TextFile(records, 2), c.sjis ? kSjisFile : kHiFile);
}

INSTANTIATE_TEST_SUITE_P(Fonts, StaticTextFileTest,
                         ::testing::Values(FontCase{"FontWithInfo", tag::DefineFont, false, tag::DefineText},
                                           FontCase{"FontWithInfoShiftJis", tag::DefineFont, true, tag::DefineText},
                                           FontCase{"Font2", tag::DefineFont2, false, tag::DefineText2},
                                           FontCase{"Font2ShiftJis", tag::DefineFont2, true, tag::DefineText},
                                           FontCase{"Font3", tag::DefineFont3, false, tag::DefineText2},
                                           FontCase{"Font3ShiftJis", tag::DefineFont3, true, tag::DefineText2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One walk over a DefineText with id 9: the fonts before it, its runs, and the exact bytes
// expected.
struct WalkCase {
    const char* name;
    std::vector<RawRecord> fonts;
    std::vector<TextRun> runs;
    Bytes want;
};

class StaticTextWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(StaticTextWalkTest, Bytes) {
    std::vector<RawRecord> records = GetParam().fonts;
    records.push_back(test::StaticTextRecord(tag::DefineText, 9, GetParam().runs));
    EXPECT_EQ(TextFile(records, 9), GetParam().want);
}

// a is taken by value, so it is copied and the caller's vector is left unchanged.
std::vector<RawRecord> Join(std::vector<RawRecord> a, const std::vector<RawRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A DefineShape whose first two bytes give id 7, so a run naming font 7 names a record that is not
// a font.
const RawRecord kShape = {tag::DefineShape, {7, 0, 0, 0, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Records, StaticTextWalkTest,
    ::testing::Values(
        // Records before the first font end the file: no characters, the mark alone.
        WalkCase{
            "NoFontFirst", Font(tag::DefineFont2, 1, kHi, false), {test::Run(0, {0}), test::Run(1, {1})}, {0xFF, 0xFE}},
        // A later record without a font keeps the current one; one mark only.
        WalkCase{"FontCarriesOver",
                 Font(tag::DefineFont2, 1, kHi, false),
                 {test::Run(1, {0}), test::Run(0, {1})},
                 {0xFF, 0xFE, 'H', 0, 0x0D, 0, 0x0A, 0, 'i', 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}},
        // A DefineFont without its info record gives no line at all.
        WalkCase{"FontWithoutInfoSkipped",
                 Join({test::FontRecord(tag::DefineFont, 1, kHi, false)}, Font(tag::DefineFont2, 2, kHi, false)),
                 {test::Run(1, {0}), test::Run(2, {1})},
                 {0xFF, 0xFE, 'i', 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}},
        WalkCase{"OnlyFontWithoutInfo",
                 {test::FontRecord(tag::DefineFont, 1, kHi, false)},
                 {test::Run(1, {0})},
                 {0xFF, 0xFE}},
        // The byte order mark comes before the first UTF-16 record, even mid-file.
        WalkCase{"ShiftJisThenUtf16",
                 Join(Font(tag::DefineFont2, 1, kSjis, true), Font(tag::DefineFont2, 2, kHi, false)),
                 {test::Run(1, {0}), test::Run(2, {0})},
                 {0x82, 0xA0, 0x0D, 0x0A, 0xFF, 0xFE, 'H', 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}},
        // Each font reads its glyphs through its own table.
        WalkCase{"Font2ThenFont3",
                 Join(Font(tag::DefineFont2, 1, kHi, false), Font(tag::DefineFont3, 2, {'x', 'y'}, false)),
                 {test::Run(1, {1}), test::Run(2, {1})},
                 {0xFF, 0xFE, 'i', 0, 0x0D, 0, 0x0A, 0, 'y', 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}},
        // A font id that names no font: byte codes stay byte codes, through
        // the latest DefineFont2 table.
        WalkCase{"NotAFontAfterShiftJis",
                 Join(Font(tag::DefineFont2, 1, kSjis, true), {kShape}),
                 {test::Run(1, {1}), test::Run(7, {0})},
                 {0x41, 0x0D, 0x0A, 0x82, 0xA0, 0x0D, 0x0A, 0x0D, 0x0A}},
        // Glyph indices beyond the table have no code.
        WalkCase{"GlyphBeyondTable", Font(tag::DefineFont2, 1, kHi, false), {test::Run(1, {0, 5, 1})}, kHiFile}),
    [](const auto& info) { return std::string(info.param.name); });

// hasText false leaves HasText clear, which is a different case from an empty text.
struct EditCase {
    const char* name;
    bool hasText;
    std::string text;
    Bytes want;
};

class EditTextFileTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTextFileTest, Utf16WithMark) {
    const EditCase& c = GetParam();
    // Passing nullptr keeps HasText clear in the built edit text.
    const EditTextDef e = test::EditText(3, c.hasText ? &c.text : nullptr);
    EXPECT_EQ(EncodeEditTextFile(e), c.want);
}

// Without HasText the file is one space; edit text files end with no CR LF; valid UTF-8 becomes
// UTF-16 code units, a character beyond plane 0 becomes a surrogate pair, and a cut sequence falls
// back to one unit per byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, EditTextFileTest,
    ::testing::Values(EditCase{"NoTextIsASpace", false, "", {0xFF, 0xFE, 0x20, 0x00}},
                      EditCase{"Empty", true, "", {0xFF, 0xFE}},
                      EditCase{"Ascii", true, "Ab\r", {0xFF, 0xFE, 'A', 0, 'b', 0, 0x0D, 0}},
                      EditCase{"Utf8", true, "\xC3\xA9\xE3\x81\x82", {0xFF, 0xFE, 0xE9, 0x00, 0x42, 0x30}},
                      EditCase{"BeyondPlaneZero", true, "\xF0\x9F\x98\x80", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}},
                      // Old movies store single-byte text: not UTF-8, so read byte by byte.
                      EditCase{"SingleByte", true, "caf\xE9", {0xFF, 0xFE, 'c', 0, 'a', 0, 'f', 0, 0xE9, 0}},
                      EditCase{"CutSequence", true, "a\xE3\x81", {0xFF, 0xFE, 'a', 0, 0xE3, 0, 0x81, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextStrings, StaticTextAndCodeTableAsUtf8) {
    // Font 2 is a DefineFont whose codes are ShiftJIS and sit in its DefineFontInfo.
    std::vector<RawRecord> records = Join(Font(tag::DefineFont2, 1, kHi, false), Font(tag::DefineFont, 2, kSjis, true));
    // Font 4 has an empty code table, so its table text is empty.
    records.push_back(test::FontRecord(tag::DefineFont3, 4, {}, false));
    records.push_back(test::StaticTextRecord(tag::DefineText, 3, {test::Run(1, {1, 0}), test::Run(2, {0, 1})}));
    auto doc = test::LoadBuilt(records);
    ASSERT_TRUE(doc);
    const Catalog& cat = doc->parser->catalog;
    // CodeTableText gives a font's whole table as UTF-8, converting ShiftJIS codes.
    EXPECT_EQ(CodeTableText(cat, 1), "Hi");
    EXPECT_EQ(CodeTableText(cat, 2),
              "\xE3\x81\x82"
              "A");
    EXPECT_EQ(CodeTableText(cat, 4), "");
    EXPECT_EQ(CodeTableText(cat, 3), ""); // not a font
    // Glyphs {1, 0} of font 1 give "iH"; CR LF separates the records but none follows the last
    // one, unlike the file form.
    EXPECT_EQ(StaticTextString(cat, *cat.Lookup(3)->As<StaticTextDef>()),
              "iH\r\n\xE3\x81\x82"
              "A");
}

TEST(TextExport, WritesTheFileOfTheId) {
    const std::string text = "hey";
    std::vector<RawRecord> records = Font(tag::DefineFont2, 1, kHi, false);
    records.push_back(test::StaticTextRecord(tag::DefineText2, 2, {test::Run(1, {0, 1})}));
    records.push_back(test::RecordOf(tag::DefineEditText, test::EditText(5, &text)));
    auto doc = test::LoadBuilt(records);
    ASSERT_TRUE(doc);
    test::TempDir dir;
    // The "sub" folder does not exist yet, so this also checks that the export creates it.
    ASSERT_TRUE(ExportTextFile(*doc->parser, 2, (dir / "sub" / "t.txt").string()));
    EXPECT_EQ(test::ReadFileBytes(dir / "sub" / "t.txt"), kHiFile);
    ASSERT_TRUE(ExportTextFile(*doc->parser, 5, (dir / "e.txt").string()));
    EXPECT_EQ(test::ReadFileBytes(dir / "e.txt"), (Bytes{0xFF, 0xFE, 'h', 0, 'e', 0, 'y', 0}));
    // Id 1 is a font, which has no text file: the call fails and no file is written.
    EXPECT_FALSE(ExportTextFile(*doc->parser, 1, (dir / "font.txt").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "font.txt"));
}

} // namespace
} // namespace tarnel

namespace tarnel {
namespace {

// A text file is UTF-16LE with its mark even when the text has no characters.
TEST(StaticTextFile, AnEmptyTextIsTheByteOrderMarkAlone) {
    // A static text with no runs still gets the FF FE mark, and nothing else, not even the final
    // CR LF.
    EXPECT_EQ(TextFile({test::StaticTextRecord(tag::DefineText, 2, {})}, 2), (Bytes{0xFF, 0xFE}));
}

} // namespace
} // namespace tarnel

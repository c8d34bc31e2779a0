// Record writers, saving and the SWF/projector conversions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/catalog_helpers.h"
#include "core/pin_bits.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_save.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a raw record from a code and an optional body.
RawRecord R(uint16_t code, Bytes body = {}) { return {code, std::move(body)}; }

// The geometry fields of the records below, written out by hand bit field by
// bit field (never with the writers the round trip checks), each in the
// smallest width the format's writers choose.
// MATRIX: scale (-1, 1.5) in 18 bits, rotate (0.25, 0) in 16, translate (-300, 0) in 10.
const char* const kMatrix =
    "b1 b10010 b110000000000000000 b011000000000000000 "
    "b1 b10000 b0100000000000000 b0000000000000000 "
    "b01010 b1011010100 b0000000000 |";
// CXFORMWITHALPHA: add and mult terms in 10 bits; mult (0.5, 1, 1, 1), add (0, 0, -40, 0).
const char* const kCxForm =
    "b1 b1 b1010 b0010000000 b0100000000 b0100000000 b0100000000 "
    "b0000000000 b0000000000 b1111011000 b0000000000 |";
// A matrix with neither scale nor rotate terms, used by the text record below.
const char* const kIdentity = "b0 b0 b00000 |";

// One record of most parsed kinds, each with its optional fields present.
std::vector<RawRecord> RichTimeline() {
    // Pinned once and reused by the button and the place record, so both check the same matrix and
    // color transform writers.
    const Bytes m = PinBytes(kMatrix), cx = PinBytes(kCxForm);
    auto font2 = Body([](BitWriter& w) {
        w.UI16(3);
        w.UI8(fontflag::HasLayout | fontflag::WideCodes);
        w.UI8(0);
        w.UI8(2);
        w.Bytes(Bytes{'F', 0});
        w.UI16(2); // two glyphs
        w.UI16(6); // offsets: table is 3 x 2 bytes
        w.UI16(8);
        w.UI16(9);                        // code table offset
        // The table holds two glyph offsets and the code table offset, so the first shape begins
        // at 6. The three shape bytes give glyph 0 two bytes and glyph 1 one, so the code table
        // starts at 9.
        w.Bytes(Bytes{0x10, 0x00, 0x00}); // glyph shapes
        w.UI16('a');
        w.UI16(0x263a);
        w.SI16(900);
        w.SI16(200);
        w.SI16(10);
        w.SI16(500);
        w.SI16(600);
        w.Bytes(
            PinBytes("b00101 b00000 b01010 b00000 b01010 | " // (0, 10, 0, 10)
                     "b00100 b1011 b0101 b1011 b0101 |"));   // (-5, 5, -5, 5)
        w.UI16(1);
        w.UI16('a');
        w.UI16(0x263a);
        w.SI16(-20);
    });
    auto text = Body([&](BitWriter& w) {
        w.UI16(4);
        w.Bytes(PinBytes("b01011 b00000000000 b01111101000 b00000000000 b00011001000 |")); // (0, 1000, 0, 200)
        w.Bytes(PinBytes(kIdentity));
        // These widths must match the glyph entries below, each of 2 glyph bits and 7 advance
        // bits.
        w.UI8(2); // glyph bits
        w.UI8(7); // advance bits
        w.UI8(0x8f);
        w.UI16(3);
        w.Bytes(Bytes{9, 8, 7, 6});
        w.SI16(15);
        w.SI16(-15);
        w.UI16(240);
        w.UI8(2);
        w.Bytes(PinBytes("b01 b0101000 b00 b1111101 |")); // glyph 1 advance 40, glyph 0 advance -3
        w.UI8(0);
    });
    auto button2 = Body([&](BitWriter& w) {
        w.UI16(5);
        w.UI8(1);  // track as menu
        // Left at zero here and patched once the body's size is known.
        w.UI16(0); // action offset, fixed below
        w.UI8(buttonstate::Up | buttonstate::HitTest | buttonstate::HasBlendMode);
        w.UI16(4);
        w.UI16(1);
        w.Bytes(m);
        w.Bytes(cx);
        w.UI8(3); // blend mode
        w.UI8(0);
        w.Bytes(Bytes{0, 0, 0x07, 0x00}); // one condition action record
    });
    // The field at bytes 3 and 4 counts from itself to the actions. The body is 41 bytes: 10
    // fixed, 14 of matrix, 11 of color transform, 2 more, then 4 of actions. So the value is 41 -
    // 4 - 3 = 34. Only the low byte is set, since the value is below 256.
    button2[3] = static_cast<uint8_t>(button2.size() - 4 - 3); // from the offset field to the actions
    auto place3 = Body([&](BitWriter& w) {
        // Each set flag adds its field, and the fields are written below in the format's order.
        w.UI8(place::HasCharacter | place::HasMatrix | place::HasColorTransform | place::HasRatio | place::HasName |
              place::HasClipDepth);
        w.UI8(place::HasClassName | place::HasFilterList | place::HasBlendMode | place::HasCacheAsBitmap);
        w.UI16(9);
        w.String("Cls");
        w.UI16(4);
        w.Bytes(m);
        w.Bytes(cx);
        w.UI16(77);
        w.String("n");
        w.UI16(12);
        w.UI8(1); // one blur filter
        w.UI8(1);
        w.Bytes(Bytes(9, 0x11));
        w.UI8(2);
        w.UI8(1);
    });
    auto edit = Body([](BitWriter& w) {
        w.UI16(6);
        w.Bytes(PinBytes("b01000 b00000000 b01100100 b00000000 b01100100 |")); // (0, 100, 0, 100)
        w.UI16(0xffff);                                                        // every flag
        w.UI16(3);
        w.String("FontClass");
        w.UI16(200);
        w.Bytes(Bytes{1, 2, 3, 4});
        w.UI16(50);
        w.UI8(1);
        w.UI16(2);
        w.UI16(3);
        w.UI16(4);
        w.SI16(-5);
        w.String("var");
        w.String("<b>x</b>");
    });
    auto sound = Body([](BitWriter& w) {
        w.UI16(7);
        w.UI8(0x2f);
        w.UI32(1000);
        w.Bytes(Bytes{1, 2, 3});
    });
    auto start = Body([](BitWriter& w) {
        w.UI16(7);
        w.UI8(0x0f);
        w.UI32(1);
        w.UI32(2);
        w.UI16(3);
        w.UI8(1);
        w.UI32(4);
        w.UI16(5);
        w.UI16(6);
    });
    // The 32-bit value is the length of the image part, so the first three bytes are image data
    // and the last two are the alpha part.
    auto jpeg3 = Body([](BitWriter& w) {
        w.UI16(8);
        w.UI32(3);
        w.Bytes(Bytes{0xff, 0xd8, 0xff, 0x78, 0x9c});
    });
    auto video = Body([](BitWriter& w) {
        w.UI16(10);
        w.UI16(5);
        w.UI16(320);
        w.UI16(240);
        w.UI8(3);
        w.UI8(2);
    });
    // Each rectangle uses 5 bits for the width and four 6-bit values, which is 29 bits padded to 4
    // bytes.
    auto morph2 = Body([](BitWriter& w) {
        w.UI16(11);
        // (i, 10 + i, -i, 20) for i = 0 to 3
        w.Bytes(
            PinBytes("b00110 b000000 b001010 b000000 b010100 | b00110 b000001 b001011 b111111 b010100 | "
                     "b00110 b000010 b001100 b111110 b010100 | b00110 b000011 b001101 b111101 b010100 |"));
        w.UI8(1);
        w.UI32(2);
        w.Bytes(Bytes{0, 0, 0, 0});
    });
    // The child headers follow (code << 6) | length, low byte first, as HandMadeMovie writes them.
    // For example, 26 << 6 | 5 is 0x0685, stored as 85 06.
    const Bytes sprite = PinBytes(
        "0C 00 01 00 "
        "85 06 02 01 00 04 00 " // PlaceObject2 (26, 5 bytes): character 4 at depth 1
        "40 00 00 00");         // ShowFrame, End
    // The order matters: the editing test below reaches the font, button and edit text at indexes
    // 2, 4 and 5.
    return {
        R(tag::FileAttributes, {0x08, 0, 0, 0}),
        R(tag::SetBackgroundColor, {1, 2, 3}),
        R(tag::DefineFont2, font2),
        R(tag::DefineText2, text),
        R(tag::DefineButton2, button2),
        R(tag::DefineEditText, edit),
        R(tag::DefineSound, sound),
        R(tag::StartSound, start),
        R(tag::DefineBitsJPEG3, jpeg3),
        R(tag::DefineVideoStream, video),
        R(tag::DefineMorphShape2, morph2),
        R(tag::DefineSprite, sprite),
        R(tag::PlaceObject3, place3),
        R(tag::FrameLabel, {'l', 0, 1}),
        R(tag::SoundStreamHead2, {0, 0x22, 10, 0, 0xfe, 0xff}),
        R(tag::ShowFrame),
        R(tag::End),
    };
}

// The file the round trip starts from, put together here: header, frame
// and record headers by plain arithmetic, so that a fault the writers share
// with the movie builder cannot hide.
Bytes HandMadeMovie(const std::vector<RawRecord>& records) {
    // The length field at bytes 4 to 7 is left at zero and filled in once the whole file is built.
    Bytes out = PinBytes(
        "46 57 53 0A 00 00 00 00 "
        "b01111 b000000000000000 b010101011111000 b000000000000000 b001111101000000 | " // 550 x 400 px
        "00 0C 01 00");                                                                 // 12 frames a second, one frame
    for (const RawRecord& r : records) {
        const auto length = static_cast<uint32_t>(r.body.size());
        // A value of 63 in the low six bits marks the long form, so bodies over 62 bytes need it.
        // Sprites always get it, matching the writer checked below.
        const bool longForm = length > 62 || r.code == tag::DefineSprite;
        // For an empty ShowFrame this gives (1 << 6) | 0, the bytes 40 00 used in the sprite
        // above.
        const unsigned first = (r.code << 6) | (longForm ? 0x3fu : length);
        out.push_back(static_cast<uint8_t>(first));
        out.push_back(static_cast<uint8_t>(first >> 8));
        if (longForm)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
        out.insert(out.end(), r.body.begin(), r.body.end());
    }
    // The file length counts every byte, header included, low byte first.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(out.size() >> (8 * i));
    return out;
}

// The hand-built bytes are loaded, encoded and compared whole. The saved bytes are then loaded
// again and their record and item lists compared. Empty trailing bytes show that each reader used
// its record's whole body.
TEST(RecordWriters, RichMovieRoundTripsFieldByField) {
    const Bytes original = HandMadeMovie(RichTimeline());
    auto doc = LoadMovieBytes(original);
    ASSERT_TRUE(doc);
    const Catalog& c = doc->parser->catalog;
    EXPECT_EQ(c.genericFallbacks, 0u);
    for (const RecordPtr& r : c.mainTags) EXPECT_TRUE(r->trailing.empty()) << "code " << r->Code();
    Result<Bytes> encoded = EncodeSwf(*doc->parser);
    ASSERT_TRUE(encoded) << encoded.status().message;
    const Bytes& saved = encoded.value();
    EXPECT_EQ(saved, original); // every writer mirrors its reader byte for byte
    auto again = LoadMovieBytes(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(TimelineDifference(c.mainTags, again->parser->catalog.mainTags), "");
    EXPECT_EQ(ItemListDifference(c, again->parser->catalog), "");
}

// Three records change size: the font gains a glyph, the button gains a copy of its first record,
// and the edit text grows. The saver must therefore recompute lengths and the offsets inside those
// bodies.
TEST(RecordWriters, EditedRecordsGetNewLengthsAndOffsets) {
    auto doc = LoadMovieBytes(BuildMovie(MovieLayout{}, RichTimeline()));
    ASSERT_TRUE(doc);
    Catalog& c = doc->parser->catalog;
    auto* font = c.mainTags[2]->As<FontDef>();
    ASSERT_TRUE(font);
    // A glyph more: the offset table, code table offset and length follow.
    font->glyphOffsets.push_back(static_cast<uint32_t>(font->glyphShapes.size()));
    font->glyphShapes.insert(font->glyphShapes.end(), {0x20, 0x00});
    font->codeTable.push_back('b');
    font->advances.push_back(1);
    font->glyphBounds.push_back({});
    auto* button = c.mainTags[4]->As<ButtonDef>();
    ASSERT_TRUE(button);
    button->records.push_back(button->records[0]);
    auto* edit = c.mainTags[5]->As<EditTextDef>();
    edit->initialText = "a longer text than before";
    Result<Bytes> encoded = EncodeSwf(*doc->parser);
    ASSERT_TRUE(encoded) << encoded.status().message;
    const Bytes& saved = encoded.value();
    auto again = LoadMovieBytes(saved);
    ASSERT_TRUE(again);
    const Catalog& c2 = again->parser->catalog;
    EXPECT_EQ(c2.genericFallbacks, 0u);
    EXPECT_EQ(TimelineDifference(c.mainTags, c2.mainTags), "");
    EXPECT_EQ(c2.mainTags[2]->As<FontDef>()->GlyphCount(), 3u);
    // The actions read back unchanged, which needs the button's action offset to have moved past
    // the added record.
    EXPECT_EQ(c2.mainTags[4]->As<ButtonDef>()->actions, (Bytes{0, 0, 0x07, 0x00}));
}

// The empty sprite body is 4 bytes, so its record is 6 + 4 = 10 bytes. The low six header bits are
// all set and the length byte is 4, even though 4 would fit a short header.
TEST(RecordWriters, SpriteIsWrittenWithALongHeader) {
    auto doc = LoadRecords({R(tag::DefineSprite, EncodeSpriteBody(1, 0, {})), R(tag::ShowFrame), R(tag::End),
                            R(tag::FrameLabel, Bytes(10, 'x'))});
    ASSERT_TRUE(doc);
    BitWriter w;
    WriteRecord(w, *doc->parser->catalog.mainTags[0]);
    const Bytes& b = w.Buffer();
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(b[0] | (b[1] << 8), (39 << 6) | 0x3f);
    EXPECT_EQ(b[2], 4);
}

TEST(Saving, HeaderAndSettersAreSaved) {
    auto doc = LoadMovieBytes(BuildMovie(MovieLayout{}, RichTimeline(), Compression::Zlib));
    ASSERT_TRUE(doc);
    SetMovieFrameRate(*doc, 24);
    SetMovieBackground(*doc, 0x00332211);
    Result<Bytes> encoded = EncodeSwf(*doc->parser);
    ASSERT_TRUE(encoded) << encoded.status().message;
    const Bytes& saved = encoded.value();
    // The output starts with 'F' although the input was zlib-compressed, so the saver writes the
    // uncompressed form.
    EXPECT_EQ(saved[0], 'F');
    EXPECT_EQ(saved[4] | (saved[5] << 8) | (saved[6] << 16) | (saved[7] << 24), static_cast<int>(saved.size()));
    auto again = LoadMovieBytes(saved);
    ASSERT_TRUE(again);
    // The frame rate is stored in 8.8 fixed point, so 24 frames a second reads back as 24 × 256 =
    // 6144.
    EXPECT_EQ(again->parser->frame.frameRate, 6144);
    MovieHeaderInfo h = GetHeader(*again->parser);
    // The background value holds red in its low byte and blue in the third: 0x00332211 gives red
    // 0x11 and blue 0x33.
    EXPECT_EQ(h.backgroundR, 0x11);
    EXPECT_EQ(h.backgroundB, 0x33);
}

TEST(Saving, FilesProjectorsAndFailures) {
    TempDir tmp;
    const Bytes stub(321, 0xAB);
    const std::string tpl = (tmp / "player.dll").string();
    WriteFileBytes(tpl, stub);
    // The movie is 21 header bytes, a 971-byte FrameLabel behind a 6-byte long header, and a
    // 2-byte End: 21 + 977 + 2 = 1000.
    Bytes swf = BuildMovie(MovieLayout{}, {R(tag::FrameLabel, Bytes(971, 'a')), R(tag::End)});
    swf.back() = 0;
    ASSERT_EQ(swf.size(), 1000u);
    const std::string swfPath = (tmp / "m.swf").string(), exe = (tmp / "m.exe").string();
    WriteFileBytes(swfPath, swf);

    ASSERT_TRUE(SwfToProjector(swfPath, exe, tpl));
    Bytes p = ReadFileBytes(exe);
    // The projector is the 321-byte stub, the 1000 movie bytes and an 8-byte trailer, whose last
    // four bytes hold 1000, low byte first.
    ASSERT_EQ(p.size(), stub.size() + 1008);
    EXPECT_EQ(Bytes(p.end() - 8, p.end()), (Bytes{0x56, 0x34, 0x12, 0xFA, 0xE8, 0x03, 0x00, 0x00}));
    ASSERT_TRUE(ProjectorToSwf(exe, (tmp / "back.swf").string()));
    EXPECT_EQ(ReadFileBytes(tmp / "back.swf"), swf);

    // A file of only eight bytes has no movie before its trailer. A missing template also makes
    // the conversion fail.
    WriteFileBytes(tmp / "short.exe", {1, 2, 3, 4, 8, 0, 0, 0});
    EXPECT_FALSE(ProjectorToSwf((tmp / "short.exe").string(), (tmp / "x.swf").string()));
    EXPECT_FALSE(SwfToProjector(swfPath, exe, (tmp / "missing.dll").string()));

    auto doc = CreateDocument((tmp / "movie.EXE").string(), SourceKind::Swf);
    MemorySource src(swf.data(), swf.size());
    ASSERT_TRUE(LoadDocumentFrom(*doc, src));
    doc->modified = true;
    EXPECT_FALSE(SaveMovie(*doc, (tmp / "no" / "such" / "x.swf").string(), false));
    // The document's path ends in ".EXE", so saving to its own path writes a projector even in
    // upper case, and the file begins with the stub.
    ASSERT_TRUE(SaveToOwnPath(*doc, tpl)); // ".EXE": a projector
    EXPECT_FALSE(doc->modified);
    Bytes own = ReadFileBytes(tmp / "movie.EXE");
    EXPECT_EQ(Bytes(own.begin(), own.begin() + 321), stub);
    doc->path = (tmp / "no" / "movie.swf").string();
    doc->modified = true;
    EXPECT_FALSE(SaveToOwnPath(*doc, tpl));
    EXPECT_TRUE(doc->modified); // a failed save leaves the movie modified
}

TEST(Saving, WorkerReportsFailureAsAnError) {
    class Errors : public EventChannel {
    public:
        void Error(uint32_t code) override { last = code; }
        std::atomic<uint32_t> last{0};
    } events;
    auto doc = LoadMovieBytes(BuildMovie(MovieLayout{}, RichTimeline()));
    ASSERT_TRUE(doc);
    // Both values are atomic because the worker thread writes them while the test thread polls.
    std::atomic<int> outcome{-1};
    StartSaveWorker(*doc, "/nonexistent-folder/x.swf", false, &events,
                    [&outcome](const Status& st) { outcome = st ? 1 : 0; });
    // Polls for up to 500 × 10 ms, five seconds, until the callback has run.
    for (int i = 0; i < 500 && outcome < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(events.last, static_cast<uint32_t>(errc::SaveFailed));

    TempDir tmp;
    outcome = -1;
    StartSaveWorker(*doc, (tmp / "ok.swf").string(), false, &events,
                    [&outcome](const Status& st) { outcome = st ? 1 : 0; });
    for (int i = 0; i < 500 && outcome < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(outcome, 1);
}

// StopRequested always answers true, so the load's record walk is stopped early. The load still
// returns a document, but EncodeSwf refuses to save a movie whose walk did not finish.
TEST(Saving, AnIncompleteWalkIsNotSaved) {
    class StopNow : public EventChannel {
        bool StopRequested() const override { return true; }
    } stop;
    auto doc = LoadMovieBytes(BuildMovie(MovieLayout{}, RichTimeline()), &stop);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(EncodeSwf(*doc->parser));
}

} // namespace
} // namespace tarnel::test

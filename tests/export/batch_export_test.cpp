// The batch exporter over a movie built in code with every kind of item:
// the exact files of each setting of the export codes and their leading
// bytes, names from the movie kept inside the folder, a blocked folder that
// fails only its own items, and a second run that gives the same bytes.
#include "engine/export/batch_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"
#include "export/image_test_support.h"
#include "export/sound_test_support.h"
#include "export/standalone_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Files = std::vector<std::string>;

using test::Raw;

// One solid fill and two straight edges, encoded in the shape format of the given code. A
// numFillBits of 1 is enough for fill index 1.
RawRecord Shape(uint16_t code, uint16_t id) {
    ShapeWithStyles s;
    FillStyle solid;
    solid.type = fill::Solid;
    solid.color = {200, 10, 10, 255};
    s.fills.entries = {solid};
    s.numFillBits = 1;
    StyleChangeRecord sc;
    sc.fillStyle1 = true;
    sc.fill1 = 1;
    s.records.emplace_back(sc);
    s.records.emplace_back(StraightEdgeRecord::Make(100, 0));
    s.records.emplace_back(StraightEdgeRecord::Make(0, 100));
    BitWriter w;
    // EXPECT inside a helper marks the calling test as failed but still returns a record.
    EXPECT_TRUE(WriteShapeWithStyles(w, ShapeFormat::For(code), s));
    ShapeDef d;
    d.id = id;
    d.bounds = d.edgeBounds = {0, 100, 0, 100};
    d.shapeData = w.Take();
    return Raw(code, d);
}

// A font with a single glyph mapped to 'A' and one glyph offset.
RawRecord Font(uint16_t code, uint16_t id) {
    FontDef f;
    f.id = id;
    f.name = "Sans";
    f.glyphOffsets = {0};
    f.glyphShapes = {0x10, 0x00};
    f.codeTable = {'A'};
    return Raw(code, f);
}

// Morph data with empty style arrays and start and end edge lists. The end edges offset is the
// write position before them, which is 4 after four UI8 writes.
RawRecord Morph(uint16_t id) {
    BitWriter w;
    w.UI8(0);    // fill styles
    w.UI8(0);    // line styles
    w.UI8(0x10); // start edges
    w.UI8(0);
    const size_t endEdges = w.BytePos();
    w.UI8(0x10);
    w.UI8(0);
    MorphShapeDef m;
    m.id = id;
    m.startBounds = {0, 100, 0, 100};
    m.endBounds = {0, 200, 0, 200};
    m.morphData = w.Take();
    m.endEdgesOffset = static_cast<uint32_t>(endEdges);
    return Raw(tag::DefineMorphShape, m);
}

// PlaceObject2 carrying a character and a default matrix at the given depth.
RawRecord Place(uint16_t id, uint16_t depth) {
    PlaceObject2Rec p;
    p.flags = place::HasCharacter | place::HasMatrix;
    p.id = id;
    p.depth = depth;
    return Raw(tag::PlaceObject2, p);
}

// The ExportAssets body: a UI16 count, then for each name its id and its bytes followed by a zero
// byte.
Bytes ExportNames(const std::vector<std::pair<uint16_t, std::string>>& names) {
    BitWriter w;
    w.UI16(static_cast<uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        w.UI16(id);
        w.Bytes(Bytes(name.begin(), name.end()));
        w.UI8(0);
    }
    return w.Take();
}

// A DoABC record whose abc bytes are just the one block byte, which Classes uses to choose the
// class names.
RawRecord Abc(uint8_t block) { return Raw(tag::DoABC, DoAbcRec{1, "block", {block}, true}); }

// Class names by the first byte of each block, standing in for the ABC reader.
AbcListing Classes(const DoAbcRec& abc) {
    // An empty block lists no classes. Block 3 holds names with parent steps, mixed separators and
    // a colon, for the hostile-name test.
    AbcListing out;
    if (abc.abc.empty()) return out;
    if (abc.abc[0] == 1) out.names = {"com.acme.Widget", "Main"};
    if (abc.abc[0] == 2) out.names = {"Other"};
    if (abc.abc[0] == 3) out.names = {"../../escape", "a/..\\..:b.C", "ok.Fine"};
    return out;
}

// Ids: 1 JPEG2, 2 lossless, 3 DefineShape, 4 DefineShape4, 5 morph,
// 6 DefineFont2, 7 DefineFont3, 8 edit text, 9 button with actions,
// 10 sprite with a frame script and an init action (an ActionScript 2
// class), 11 ADPCM, 12 MP3, 13 Nellymoser, 14 video; two DoABC blocks, a
// main stream sound, two frames, the main timeline's script, ExportAssets.
std::vector<RawRecord> EveryKind(std::vector<RawRecord> extra = {}) {
    // Definitions come first, then any extra records, then the main timeline. Extra records
    // therefore sit before the first placement.
    std::vector<RawRecord> v;
    v.push_back(Raw(tag::FileAttributes, FileAttributesRec{0x08}));
    v.push_back(test::JpegRecord(tag::DefineBitsJPEG2, 1, test::EncodeAs(test::Pattern(4, 4), ImageType::Jpeg)));
    v.push_back(test::LosslessRecord(tag::DefineBitsLossless2, 2, 5, 2, 2, 0, Bytes(16, 0x80)));
    v.push_back(Shape(tag::DefineShape, 3));
    v.push_back(Shape(tag::DefineShape4, 4));
    v.push_back(Morph(5));
    v.push_back(Font(tag::DefineFont2, 6));
    v.push_back(Font(tag::DefineFont3, 7));
    EditTextDef edit;
    edit.id = 8;
    edit.bounds = {0, 2000, 0, 400};
    edit.flags = editflag::HasText;
    edit.initialText = "hi";
    v.push_back(Raw(tag::DefineEditText, edit));
    ButtonDef button;
    button.id = 9;
    ButtonCharRecord up;
    up.flags = buttonstate::Up | buttonstate::HitTest;
    up.id = 3;
    up.depth = 1;
    button.records = {up};
    button.actions = {0x07, 0x00};
    v.push_back(Raw(tag::DefineButton, button));
    // Sprite 10's body: shape 3 placed at depth 1, a frame script, one ShowFrame and End.
    v.push_back(RawRecord{
        tag::DefineSprite,
        EncodeSpriteBody(10, 1, {Place(3, 1), {tag::DoAction, {0x07, 0x00}}, {tag::ShowFrame, {}}, {tag::End, {}}})});
    v.push_back(test::DefineSoundRecord(11, 1, 1, 1, 0, 800, test::RandomAdpcm(2, 1, 800, 7)));
    v.push_back(test::DefineSoundRecord(12, 2, 2, 1, 0, 1152, {0, 0, 0xFF, 0xFB, 0x90, 0x00}));
    v.push_back(test::DefineSoundRecord(13, 6, 1, 1, 0, 256, {1, 2, 3}));
    v.push_back(Raw(tag::DefineVideoStream, VideoStreamDef{14, 2, 32, 24, 0, 2}));
    v.push_back(RawRecord{tag::ExportAssets, ExportNames({{10, "__Packages.com.acme.Tool"}})});
    // The body starts with sprite id 10 and then the action bytes. Together with the ExportAssets
    // name above, this is what yields actions/com/acme/Tool.as.
    v.push_back(RawRecord{tag::DoInitAction, {10, 0, 0x07, 0x00}});
    v.push_back(Abc(1));
    v.push_back(Abc(2));
    for (RawRecord& r : extra) v.push_back(std::move(r));
    // The main timeline has two frames, each with a stream block and a video frame, to match
    // layout.frameCount 2.
    v.push_back(Place(10, 1));
    v.push_back(RawRecord{tag::DoAction, {0x06, 0x00}});
    v.push_back(Raw(tag::SoundStreamHead, SoundStreamHeadRec{0x0A, 0x2A, 100}));
    v.push_back(RawRecord{tag::SoundStreamBlock, {0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x00}});
    v.push_back(Raw(tag::VideoFrame, VideoFrameRec{14, 0, {1, 2, 3}}));
    v.push_back(RawRecord{tag::ShowFrame, {}});
    v.push_back(RawRecord{tag::SoundStreamBlock, {0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x01}});
    v.push_back(Raw(tag::VideoFrame, VideoFrameRec{14, 1, {4, 5, 6}}));
    v.push_back(RawRecord{tag::ShowFrame, {}});
    v.push_back(RawRecord{tag::End, {}});
    return v;
}

class BatchExport : public ::testing::Test {
protected:
    // movie_ keeps the built bytes alive for the whole fixture, and Classes stands in as the class
    // lister. The ASSERT returns only from Load, not from the test.
    void Load(const std::vector<RawRecord>& records) {
        MovieLayout layout;
        layout.frameCount = 2;
        movie_ = BuildMovie(layout, records);
        doc_ = CreateDocument("every.swf", SourceKind::Swf);
        ASSERT_TRUE(LoadDocumentFrom(*doc_, MemorySource(movie_.data(), movie_.size()), nullptr, Classes));
    }
    void SetUp() override { Load(EveryKind()); }

    // Runs every entry of a group; returns the failures as "name: error".
    std::vector<std::string> Run(const fs::path& folder, uint8_t group, ExportCodes codes = {},
                                 BatchOptions options = {}) {
        // Each run makes a new exporter and exports the group's entries in order. Only Failed
        // outcomes are collected.
        fs::create_directories(folder);
        BatchExporter exporter(*doc_, folder, codes, options);
        std::vector<std::string> failures;
        for (const BatchEntry& e : GroupEntries(doc_->parser->catalog, group)) {
            const BatchItemOutcome o = exporter.Export(e);
            if (o.status == BatchItemOutcome::Failed) failures.push_back(o.name + ": " + o.error);
        }
        return failures;
    }

    // Only regular files are listed, as relative paths with forward slashes. They are sorted so
    // results don't depend on directory order.
    static Files FilesBelow(const fs::path& root) {
        Files out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    Bytes movie_;
    std::unique_ptr<MovieDocument> doc_;
    test::TempDir dir_;
};

bool StartsWith(const Bytes& b, std::string_view magic) {
    // Compares byte by byte; an empty magic always matches.
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin(),
                                                  [](char c, uint8_t x) { return static_cast<uint8_t>(c) == x; });
}

// The leading bytes a file of each extension must have ("" checks nothing).
std::string MagicOf(const std::string& name) {
    // Script files check nothing, whatever their extension, because a .txt elsewhere must start
    // with the two listed bytes. An unknown extension returns "?", which no exported file starts
    // with, so a new extension fails the check.
    if (name.rfind("actions/", 0) == 0) return "";
    static const std::map<std::string, std::string> kMagic = {
        {".swf", "FWS"},   {".jpg", "\xFF\xD8"}, {".bmp", "BM"},       {".png", "\x89PNG"},
        {".svg", "<?xml"}, {".wav", "RIFF"},     {".mp3", "\xFF\xFB"}, {".nel", "\x01\x02\x03"},
        {".flv", "FLV"},   {".txt", "\xFF\xFE"}, {".as", ""},
    };
    const auto it = kMagic.find(fs::path(name).extension().string());
    return it == kMagic.end() ? "?" : it->second;
}

struct CodesCase {
    const char* name;
    ExportCodes codes;
    BatchOptions options;
    Files files;
};

// The script names under the defaults: MainMovie is the main timeline's script; Main, Widget and
// Other come from ABC blocks 1 and 2; Tool comes from the init action's export name.
const Files kScriptFiles = {"actions/Main.as",    "actions/MainMovie.as",     "actions/Other.as",
                            "actions/button9.as", "actions/com/acme/Tool.as", "actions/com/acme/Widget.as",
                            "actions/sprite10.as"};

// Concatenates the lists and sorts them, because FilesBelow returns a sorted list.
Files With(Files base, const Files& more) {
    base.insert(base.end(), more.begin(), more.end());
    std::sort(base.begin(), base.end());
    return base;
}

TEST_F(BatchExport, EveryKindForEachSettingOfTheCodes) {
    const Files always = {"button/button9.swf",       "font/font6.swf",   "font/font7.swf",
                          "frame/frame1.swf",         "frame/frame2.swf", "morph/morph5.swf",
                          "other/export assets0.swf", "shape/shape4.swf", "sprite/sprite10.swf"};
    ExportCodes allSwf;
    allSwf.image = allSwf.sound = allSwf.video = allSwf.text = 1;
    ExportCodes svgText;
    svgText.shape = 3;
    svgText.script = 6;
    const CodesCase cases[] = {
        {"defaults",
         {},
         {},
         With(With(always, kScriptFiles),
              {"image/image1.jpg", "image/image2.bmp", "shape/shape3.swf", "sound/sound11.wav", "sound/sound12.mp3",
               "sound/sound13.nel", "sound/soundstream0.mp3", "text/text8.txt", "video/video14.flv"})},
        {"swf forms",
         allSwf,
         {},
         With(With(always, kScriptFiles),
              {"image/image1.swf", "image/image2.swf", "shape/shape3.swf", "sound/sound0.swf", "sound/sound11.swf",
               "sound/sound12.swf", "sound/sound13.swf", "text/text8.swf", "video/video14.swf"})},
        {"svg, png and text names",
         svgText,
         {2, false},
         With(always,
              {"actions/Main.as", "actions/MainMovie.txt", "actions/Other.as", "actions/button9.txt",
               "actions/com/acme/Tool.as", "actions/com/acme/Widget.as", "actions/sprite10.txt", "image/image1.jpg",
               "image/image2.png", "shape/shape3.svg", "sound/sound11.wav", "sound/sound12.mp3", "sound/sound13.nel",
               "sound/soundstream0.mp3", "text/text8.txt", "video/video14.flv"})},
    };
    for (const CodesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir_ / c.name;
        // Group 0 takes every kind of entry in this movie, and no item may fail.
        EXPECT_EQ(Run(out, 0, c.codes, c.options), std::vector<std::string>{});
        EXPECT_EQ(FilesBelow(out), c.files);
        for (const std::string& f : FilesBelow(out)) {
            const Bytes bytes = test::ReadFileBytes(out / f);
            EXPECT_TRUE(StartsWith(bytes, MagicOf(f))) << f;
            EXPECT_FALSE(bytes.empty()) << f;
        }
    }
}

// The init action must appear in sprite10.as exactly once; the second search starts one past the
// first match.
TEST_F(BatchExport, SpriteScriptHoldsItsInitActionOnce) {
    const fs::path out = dir_ / "once";
    ASSERT_EQ(Run(out, 0), std::vector<std::string>{});
    const Bytes file = test::ReadFileBytes(out / "actions/sprite10.as");
    const std::string text(file.begin(), file.end());
    const std::string marker = "DOINITACTION";
    const size_t first = text.find(marker);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(marker, first + 1), std::string::npos) << text;
}

// The ids are each entry's index field. Group 4 lists sounds 11, 12 and 13, then the stream once
// as 0 despite its two blocks. Group 13 numbers three classes 0-2 across both ABC blocks. Group 14
// has no entries.
TEST_F(BatchExport, GroupsTakeTheirKindsAndTheNewerRecords) {
    const Catalog& c = doc_->parser->catalog;
    auto ids = [&](uint8_t group) {
        std::vector<uint32_t> out;
        for (const BatchEntry& e : GroupEntries(c, group)) out.push_back(e.index);
        return out;
    };
    EXPECT_EQ(ids(2), (std::vector<uint32_t>{3, 4}));          // DefineShape4 included
    EXPECT_EQ(ids(6), (std::vector<uint32_t>{6, 7}));          // DefineFont3 included
    EXPECT_EQ(ids(7), (std::vector<uint32_t>{8}));             // DefineEditText included
    EXPECT_EQ(ids(4), (std::vector<uint32_t>{11, 12, 13, 0})); // the stream once
    EXPECT_EQ(ids(13), (std::vector<uint32_t>{0, 1, 2}));      // classes numbered across blocks
    EXPECT_EQ(ids(11), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(ids(12), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(GroupEntries(c, 14).empty());
}

// Ids and kinds pair by position: (10, 4) is the sprite, (0, 4) the stream, and (5, 0) is dropped.
// (999, 2) stays with code 0, and (1, 11) becomes frame 1.
TEST_F(BatchExport, QueueTakesTheKindFromTheIdAndCountsMissingIds) {
    const Catalog& c = doc_->parser->catalog;
    // Kind 4 with a sprite's id is the sprite; kind 4 with 0 the stream;
    // kind 0 nothing; an id without record stays, to fail.
    const std::vector<BatchEntry> entries = QueueEntries(c, {10, 0, 5, 999, 1}, {4, 4, 0, 2, 11});
    EXPECT_EQ(entries, (std::vector<BatchEntry>{
                           {tag::DefineSprite, 10}, {batch_code::StreamSound, 0}, {0, 999}, {batch_code::Frame, 1}}));
    const fs::path out = dir_ / "queue";
    fs::create_directories(out);
    BatchExporter exporter(*doc_, out, {}, {});
    EXPECT_EQ(exporter.Export(entries[0]).name, "sprite/sprite10.swf");
    EXPECT_EQ(exporter.Export(entries[2]).status, BatchItemOutcome::Failed);
}

// The extra ABC block 3 and export names try parent steps and a leading slash. The sentinel folder
// next to out must keep its single file.
TEST_F(BatchExport, HostileNamesStayInsideTheFolder) {
    Load(EveryKind({Abc(3), RawRecord{tag::ExportAssets,
                                      ExportNames({{10, "__Packages.../../../x"}, {10, "__Packages./abs/y"}})}}));
    const fs::path out = dir_ / "out";
    const fs::path sentinel = dir_ / "sentinel";
    fs::create_directories(sentinel);
    test::WriteFileBytes(sentinel / "keep.txt", {'k'});
    const std::vector<std::string> failures = Run(out, 0);
    // Names that are no file names become safe ones inside the folder (none
    // is refused); a separator inside a part becomes '_'.
    EXPECT_TRUE(failures.empty()) << failures.front();
    // keep.txt is the only file under dir_ that lies outside out, so nothing was written beside
    // it.
    EXPECT_EQ(FilesBelow(dir_.path()).size(), FilesBelow(out).size() + 1);
    EXPECT_EQ(FilesBelow(sentinel), Files{"keep.txt"});
    const Files files = FilesBelow(out);
    EXPECT_NE(std::find(files.begin(), files.end(), "actions/ok/Fine.as"), files.end());
    for (const char* made : {"actions/_abs_y.as", "actions/escape.as", "actions/a_b/C.as", "actions/x.as"})
        EXPECT_NE(std::find(files.begin(), files.end(), made), files.end()) << made;
}

// A plain file named "image" takes the place of the image folder. Both images fail; in group order
// the JPEG comes first, and the other kinds are still written.
TEST_F(BatchExport, BlockedFolderFailsOnlyItsItems) {
    const fs::path out = dir_ / "blocked";
    fs::create_directories(out);
    test::WriteFileBytes(out / "image", {'x'});
    const std::vector<std::string> failures = Run(out, 0);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].rfind("image/image1.jpg: ", 0), 0u) << failures[0];
    EXPECT_TRUE(fs::exists(out / "sound/sound12.mp3"));
    EXPECT_TRUE(fs::exists(out / "actions/MainMovie.as"));
}

// image1.jpg is a file link and sound is a link to dir_ itself. The target stays unchanged,
// sound12.mp3 never appears in dir_, and each item behind a link fails.
TEST_F(BatchExport, LinkInPlaceOfAFileIsNotFollowed) {
    const fs::path out = dir_ / "linked";
    fs::create_directories(out / "image");
    test::WriteFileBytes(dir_ / "target.txt", {'t'});
    fs::create_symlink(dir_ / "target.txt", out / "image/image1.jpg");
    fs::create_directory_symlink(dir_.path(), out / "sound");
    const std::vector<std::string> failures = Run(out, 0);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "target.txt"), Bytes{'t'});
    EXPECT_FALSE(fs::exists(dir_ / "sound12.mp3"));
    EXPECT_EQ(failures.size(), 5u); // the image and the four sounds
}

// The second run writes over the first run's files. It must give the same names and the same
// bytes.
TEST_F(BatchExport, SecondRunIntoTheSameFolderGivesTheSameBytes) {
    const fs::path out = dir_ / "twice";
    ASSERT_EQ(Run(out, 0), std::vector<std::string>{});
    std::map<std::string, Bytes> first;
    for (const std::string& f : FilesBelow(out)) first[f] = test::ReadFileBytes(out / f);
    ASSERT_EQ(Run(out, 0), std::vector<std::string>{});
    std::map<std::string, Bytes> second;
    for (const std::string& f : FilesBelow(out)) second[f] = test::ReadFileBytes(out / f);
    EXPECT_EQ(first, second);
}

// Options {0, true} put files at the top of the folder with no shape/ subfolder. Shape code 3
// still gives SVG only for DefineShape.
TEST_F(BatchExport, FlatLayoutWritesIntoTheFolderItself) {
    const fs::path out = dir_ / "flat";
    ExportCodes codes;
    codes.shape = 3;
    ASSERT_EQ(Run(out, 2, codes, {0, true}), std::vector<std::string>{});
    EXPECT_EQ(FilesBelow(out), (Files{"shape3.svg", "shape4.swf"}));
}

} // namespace
} // namespace tarnel

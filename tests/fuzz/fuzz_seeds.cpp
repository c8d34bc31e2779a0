// Writes the seed corpora of the fuzz targets: fuzz_seeds OUTDIR writes
// OUTDIR/<target>/<hash> files from movies built here and, when the shared
// corpus is present, from the records of its movies (each in the input form
// of its target, see the comment at the top of each fuzz_<target>.cpp).
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <zlib.h>

#include "as2/action_assembler.h"
#include "as3/abc_builder.h"
#include "engine/core/button_conditions.h"
#include "engine/core/clip_actions.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"
#include "fuzz/fuzz_support.h"
#include "platform/image_codec.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using namespace tarnel;
using Bytes = std::vector<uint8_t>;

namespace {

// Seeds past these are left out: larger inputs slow every run down.
constexpr size_t kMaxSeedBytes = 64 * 1024;
// ABC blocks get a larger limit than the other seeds; both Add and WalkTimeline check against it.
constexpr size_t kMaxAbcSeedBytes = 256 * 1024;
// WriteSeeds keeps every built seed and fills the rest of this count with corpus candidates, so
// the corpus share is smaller when more seeds were built.
constexpr size_t kMaxSeedsPerTarget = 400;
// Add multiplies this by 8, so at most 16 seeds per target come from any one movie; the count
// starts over for each movie.
constexpr size_t kPerMovieAndKind = 2;

// Each name becomes a folder under OUTDIR and a key of SeedSets, and main writes and reports the
// targets in this order.
const char* const kTargets[] = {"fuzz_movie",  "fuzz_actions",    "fuzz_abc",    "fuzz_shapes",  "fuzz_images",
                                "fuzz_sounds", "fuzz_standalone", "fuzz_render", "fuzz_rebuild", "fuzz_as2_compile"};

// Candidate seeds per target; built ones first, then the corpus in movie order.
using SeedSets = std::map<std::string, std::vector<Bytes>>;

// Joins the parts in the order given; vectors and spans can both be passed because each converts
// to a span.
Bytes Cat(std::initializer_list<std::span<const uint8_t>> parts) {
    Bytes out;
    for (auto p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes One(uint8_t b) { return Bytes{b}; }

// ---- movies built here ----

Bytes ActionList() {
    using namespace as2::test;
    // The same action list is reused as a frame script, as sprite and button actions, as clip
    // event handlers and as fuzz_actions mode 0 input.
    Asm a;
    a.Constants({"x", "trace"});
    a.Push({C(0), I(1)}).Op(0x1D);
    a.Label("top").Push({C(0)}).Op(0x1C).Push({I(10)}).Op(0x48).Op(0x12).If("done");
    a.Push({C(0), C(0)}).Op(0x1C).Push({I(1)}).Op(0x47).Op(0x1D).Push({S("hi")}).Op(0x26).Jump("top");
    a.Label("done").DefineFunction("f", {"a", "b"}, "fend").Push({R(1)}).Op(0x3E).Label("fend");
    a.Push({D(2.5), B(true), Null(), Undef()}).Op(0x17).Op(0x17).Op(0x17).Op(0x17).Op(0);
    return a.Bytes();
}

// Raw ABC bytes with no DoABC header, the form fuzz_abc reads; AddBuilt wraps them in a DoABC
// record for the movie seed.
Bytes AbcSeed() {
    using namespace as3::test;
    AbcBuilder b;
    const uint32_t object = b.Public("", "Object");
    const uint32_t c = b.Class(b.Public("demo", "Thing"), object);
    Code code;
    code.Op(0xD0).Op(0x30).Op(0x24).U8(1).Op(0x24).U8(2).Op(0xA0).Op(0x48); // this, pushscope, 1 + 2, return
    const uint32_t m = b.MethodWithBody({}, 0, code.bytes);
    b.abc.instances[c].traits.push_back(AbcBuilder::MethodTrait(b.Public("", "sum"), m));
    b.ScriptForClass(c);
    return b.Bytes();
}

// Returns only the body of a shape record (no record header). The fuzz_shapes seeds put their mode
// byte in front, and AllKindsRecords gives it a record header.
Bytes ShapeBody(uint16_t code) {
    DefineShapeRecord s;
    s.code = code;
    s.characterId = 3;
    s.bounds = {0, 2000, 0, 2000};
    FillStyle solid;
    solid.color = {200, 10, 10, 255};
    FillStyle gradient;
    gradient.type = fill::LinearGradient;
    gradient.gradient.header = 2;
    gradient.gradient.records = {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}};
    FillStyle bitmap;
    bitmap.type = fill::ClippedBitmap;
    bitmap.bitmapId = 1;
    s.shape.fills.entries = {solid, gradient, bitmap};
    LineStyle line;
    line.width = 20;
    s.shape.lines.entries = {line};
    // Two fill bits can index the three fill entries and one line bit can index the single line,
    // because style indexes start at 1.
    s.shape.numFillBits = 2;
    s.shape.numLineBits = 1;
    StyleChangeRecord start;
    start.moveTo = start.fillStyle1 = start.lineStyle = true;
    start.moveBits = 12;
    // The starting fill is entry 1, 2 or 3, chosen by the record code modulo 3.
    start.fill1 = 1 + code % 3;
    start.line = 1;
    // The edge deltas add up to zero on both axes (x: 2000 − 1000 − 1000, y: 2000 − 2000), so the
    // outline ends where it started.
    s.shape.records = {start, StraightEdgeRecord::Make(2000, 0), CurvedEdgeRecord::Make(0, 1000, -1000, 1000),
                       StraightEdgeRecord::Make(-1000, 0), StraightEdgeRecord::Make(0, -2000)};
    BitWriter w;
    WriteDefineShapeBody(w, s);
    return w.Take();
}

// compressBound gives the worst-case output size, compress writes the actual length back into n,
// and resize trims the vector to that length.
Bytes Zlib(const Bytes& in) {
    uLongf n = compressBound(in.size());
    Bytes out(n);
    compress(out.data(), &n, in.data(), in.size());
    out.resize(n);
    return out;
}

// Builds a 4×4 image with 16 pixels of 4 bytes each. The first byte is 128 when alpha is set and
// 255 otherwise, and the second byte steps by 16 per pixel.
Bytes LosslessBody(uint16_t id, bool alpha) {
    Bytes pixels;
    for (int i = 0; i < 4 * 4; ++i) pixels.insert(pixels.end(), {uint8_t(alpha ? 128 : 255), uint8_t(i * 16), 40, 90});
    // The id is written as its low byte followed by zero, so the ids passed here stay below 256.
    return Cat({Bytes{uint8_t(id), 0, 5, 4, 0, 4, 0}, Zlib(pixels)});
}

Bytes Jpeg3Body(uint16_t id) {
    const Bytes jpeg = fuzz::SmallJpeg();
    const uint32_t n = static_cast<uint32_t>(jpeg.size());
    // The JPEG's byte count comes first as four little-endian bytes, then the JPEG itself, then a
    // zlib block of 16 bytes that are all 200.
    return Cat({Bytes{uint8_t(id), 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}, jpeg,
                Zlib(Bytes(16, 200))});
}

Bytes SoundBody(uint16_t id, uint8_t format) {
    Bytes data(256);
    // The byte values wrap modulo 256 (i = 40 gives 280, stored as 24), so the data is not flat.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    if (format == 2) data = Cat({Bytes{0, 0, 0xFF, 0xFB, 0x90, 0x64}, data}); // seek samples, MP3 frame header
    // The format goes in the upper four bits of the third byte, and the low bits are fixed.
    return Cat({Bytes{uint8_t(id), 0, uint8_t(format << 4 | 3 << 2 | 1 << 1 | 1), 64, 0, 0, 0}, data});
}

// The six bytes ahead of the clip actions are what AddBuilt strips with subspan(6) to get the bare
// clip-actions block for fuzz_actions mode 2.
Bytes PlaceWithClipActions() {
    ClipActionsBlock block;
    const Bytes actions = ActionList();
    block.allEvents = clipevent::Load | clipevent::EnterFrame;
    block.events = {{clipevent::Load, 0, actions}, {clipevent::EnterFrame, 0, actions}};
    // Both events run the same action list, and allEvents is the OR of the two event flags.
    return Cat({Bytes{0x86, 2, 0, 5, 0, 0}, WriteClipActions(block, 10)});
}

// There is one condition, and its actions are the shared action list.
Bytes ButtonBody(uint16_t id) {
    const Bytes actions = ActionList();
    ButtonCondition cond;
    cond.transitions = 0x08;
    cond.actions = actions;
    // one record: state up+over, character 3 at depth 1, identity matrix, empty colour transform; then the end
    return Cat(
        {Bytes{uint8_t(id), 0, 0, 0, 0}, Bytes{0x03, 3, 0, 1, 0, 0, 0}, Bytes{0}, WriteButtonConditions({cond})});
}

// Everything above in one record stream.
Bytes AllKindsRecords() {
    const Bytes shown = EncodeRecords({{tag::PlaceObject2, {0x06, 1, 0, 3, 0, 0}}, {tag::ShowFrame, {}}});
    // Characters 1 to 7 are defined before anything refers to them. The two ShowFrame records give
    // the stream two frames, matching layout.frameCount = 2 in AddBuilt.
    return EncodeRecords({
        {tag::SetBackgroundColor, {10, 20, 30}},
        {tag::DefineBitsJPEG2, Cat({Bytes{1, 0}, fuzz::SmallJpeg()})},
        {tag::DefineBitsLossless2, LosslessBody(2, true)},
        {tag::DefineShape3, ShapeBody(tag::DefineShape3)},
        {tag::DefineSound, SoundBody(4, 3)},
        {tag::DefineSprite,
         EncodeSpriteBody(
             5, 1, {{tag::PlaceObject2, {0x06, 1, 0, 3, 0, 0}}, {tag::DoAction, ActionList()}, {tag::ShowFrame, {}}})},
        {tag::DefineButton2, ButtonBody(6)},
        {tag::DefineVideoStream, {7, 0, 2, 0, 16, 0, 16, 0, 0, 2}},
        {tag::SoundStreamHead, {0x0E, 0x2E, 64, 0}},
        {tag::PlaceObject2, PlaceWithClipActions()},
        {tag::DoAction, ActionList()},
        {tag::StartSound, {4, 0, 0}},
        {tag::SoundStreamBlock, Bytes(64, 1)},
        {tag::VideoFrame, Cat({Bytes{7, 0, 0, 0}, Bytes(32, 9)})},
        {tag::ShowFrame, {}},
        {tag::SoundStreamBlock, Bytes(64, 2)},
        {tag::VideoFrame, Cat({Bytes{7, 0, 1, 0}, Bytes(32, 9)})},
        {tag::ShowFrame, {}},
    });
}

// These seeds are added before any corpus seeds, and main counts them as built, so WriteSeeds
// keeps every one of them.
void AddBuilt(SeedSets& seeds) {
    const Bytes records = AllKindsRecords();
    // This version-10 record input is shared by several targets and is also used as fuzz_actions
    // mode 3.
    const Bytes input = fuzz::RecordInput(10, records);
    const Bytes actions = ActionList();

    MovieLayout layout;
    layout.frameCount = 2;
    // The two zero bytes after the records end the stream as an empty End record.
    const Bytes movie = BuildMovie(layout, Cat({records, Bytes{0, 0}}));
    auto& m = seeds["fuzz_movie"];
    m.push_back(movie);
    m.push_back(BuildMovie(layout, Cat({records, Bytes{0, 0}}), Compression::Zlib));
    // From here on the version stays 13, so the DoABC movie below is version 13 as well.
    layout.version = 13;
    m.push_back(BuildMovie(layout, Cat({records, Bytes{0, 0}}), Compression::Lzma));
    m.push_back(BuildProjector(Bytes(64, 0x90), movie));
    // The six bytes before the ABC are the four flag bytes and the name "a" with its terminating
    // zero, which is exactly what fuzz_abc expects to have been stripped.
    m.push_back(BuildMovie(
        layout, Cat({EncodeRecords({{tag::DoABC, Cat({Bytes{1, 0, 0, 0, 'a', 0}, AbcSeed()})}, {tag::ShowFrame, {}}}),
                     Bytes{0, 0}})));

    auto& a = seeds["fuzz_actions"];
    // Mode 0 input is a mode byte, then a version byte, then the actions; the same list is seeded
    // at versions 5, 6 and 10.
    for (uint8_t v : {5, 6, 10}) a.push_back(Cat({One(0), One(v), actions}));
    ButtonCondition cond;
    cond.transitions = 0x08;
    cond.actions = actions;
    // Two copies of the same condition, so the reader has to walk from one condition to the next.
    a.push_back(Cat({One(1), One(10), WriteButtonConditions({cond, cond})}));
    const Bytes place = PlaceWithClipActions();
    // subspan(6) drops the header written by PlaceWithClipActions, leaving only the
    // WriteClipActions output.
    a.push_back(Cat({One(2), One(10), std::span<const uint8_t>(place).subspan(6)}));
    // No version byte here: fuzz_actions mode 3 hands everything after the mode byte straight to
    // the record-input loader.
    a.push_back(Cat({One(3), input}));

    // Source text after its SWF version byte: statements, a class, handlers under frame headers.
    const char* const sources[] = {
        "var a = 1;\nfor (var k in o) {\n\tif (k == \"x\") {\n\t\tbreak;\n\t}\n}\n"
        "switch (a) {\n\tcase 1:\n\t\ttrace(a += 2);\n\t\tbreak;\n\tdefault:\n\t\tgotoAndPlay(\"x\");\n}\n"
        "function f(p, q) {\n\ttry {\n\t\treturn this.g(p ? q : arguments[0]);\n\t} catch (e) {\n\t\tthrow "
        "e;\n\t}\n}\n",
        "class a.b.C extends D implements I {\n\tvar x:Number = 1;\n\tstatic var s = 2;\n\tfunction C(n) {\n\t\tx = "
        "n;\n\t}\n"
        "\tfunction get y() {\n\t\treturn x;\n\t}\n\tfunction m() {\n\t\tsuper.m();\n\t}\n}\n",
        "//frame 1 (DOACTION)\nstop();\nonClipEvent (load)\n{\n\twith (this) {\n\t\t_x = 5;\n\t}\n}\n"
        "on (press, keyPress \"<Left>\")\n{\n\ttellTarget(\"/mc\") {\n\t\tplay();\n\t}\n\tloadMovieNum(\"a.swf\", 1, "
        "\"GET\");\n}\n",
    };
    // Three sources at three versions give nine seeds, each a version byte followed by the text
    // without its terminating zero.
    for (const char* src : sources) {
        for (uint8_t v : {5, 6, 10}) {
            Bytes b{v};
            b.insert(b.end(), src, src + std::strlen(src));
            seeds["fuzz_as2_compile"].push_back(b);
        }
    }

    seeds["fuzz_abc"].push_back(AbcSeed());

    auto& s = seeds["fuzz_shapes"];
    s.push_back(Cat({One(0), ShapeBody(tag::DefineShape)}));
    s.push_back(Cat({One(1), ShapeBody(tag::DefineShape2)}));
    s.push_back(Cat({One(2), ShapeBody(tag::DefineShape3)}));

    auto& i = seeds["fuzz_images"];
    const Bytes jpeg = fuzz::SmallJpeg();
    RgbaImage img;
    Bytes bmp;
    // The BMP is made by decoding the JPEG and encoding it again, so bmp stays empty if either
    // step fails.
    if (DecodeImage(jpeg, ImageType::Jpeg, img)) (void)EncodeImage(img, ImageType::Bmp, bmp);
    i.push_back(Cat({One(0), jpeg}));
    i.push_back(Cat({One(0), bmp}));
    i.push_back(Cat({One(1), input}));
    i.push_back(
        Cat({One(1), fuzz::RecordInput(10, EncodeRecords({{tag::DefineBitsJPEG3, Jpeg3Body(1)},
                                                          {tag::DefineBitsLossless, LosslessBody(2, false)}}))}));
    i.push_back(Cat({One(1), fuzz::RecordInput(10, EncodeRecords({{tag::JPEGTables, jpeg},
                                                                  {tag::DefineBits, Cat({Bytes{1, 0}, jpeg})}}))}));
    // Modes 2 and 4 pick the bmp and jpg extensions from kExtensions[mode - 2].
    i.push_back(Cat({One(2), bmp}));
    i.push_back(Cat({One(4), jpeg}));

    auto& snd = seeds["fuzz_sounds"];
    snd.push_back(input);
    // Each format builds its own one-record input, with the format in the upper four bits of the
    // sound header.
    for (uint8_t format : {0, 1, 2, 3, 6})
        snd.push_back(fuzz::RecordInput(10, EncodeRecords({{tag::DefineSound, SoundBody(1, format)}})));

    seeds["fuzz_standalone"].push_back(input);
    seeds["fuzz_render"].push_back(input);
    seeds["fuzz_rebuild"].push_back(input);
}

// ---- the shared corpus ----

// The stored bytes of a record (header included), when its offset is right.
std::span<const uint8_t> Stored(const MovieParser& p, const Record& rec) {
    const Bytes& image = p.image.bytes;
    // The record is rejected if its bytes would run past the loaded image or if it is too short to
    // hold the two-byte header.
    if (rec.offset + size_t(rec.DataSize()) > image.size() || rec.DataSize() < 2) return {};
    std::span<const uint8_t> raw(image.data() + rec.offset, rec.DataSize());
    // The upper ten bits of the little-endian header word must equal the record code; for example,
    // the bytes 0x40 0x00 give 0x0040 >> 6 = 1.
    if (((raw[0] | raw[1] << 8) >> 6) != rec.Code()) return {};
    return raw;
}
std::span<const uint8_t> StoredBody(const MovieParser& p, const Record& rec) {
    auto raw = Stored(p, rec);
    // The body view starts after the record's own header size. If the record failed the checks in
    // Stored, the empty span is passed through unchanged.
    return raw.empty() ? raw : raw.subspan(rec.header.headerSize);
}

class CorpusSeeds {
public:
    // Seeds are added to the caller's SeedSets by reference, so that map has to outlive this
    // object.
    explicit CorpusSeeds(SeedSets& seeds) : seeds_(seeds) {}

    void AddMovie(const Bytes& file) {
        auto doc = fuzz::LoadMovieBytes(file, SourceKind::Swf);
        if (!doc) return;
        // Clearing the counts lets each movie contribute its own 16 seeds per target.
        counts_.clear();
        const MovieParser& p = *doc->parser;
        const uint8_t v = p.image.version;
        if (file.size() <= kMaxSeedBytes) Add("fuzz_movie", file);
        const size_t first = p.frame.firstRecordOffset;
        // Skipped when nothing follows the first record offset or when the record bytes exceed the
        // seed limit.
        if (p.image.BodySize() > first && p.image.BodySize() - first <= kMaxSeedBytes) {
            std::span<const uint8_t> records(p.image.Body() + first, p.image.BodySize() - first);
            Add("fuzz_standalone", fuzz::RecordInput(v, records));
            Add("fuzz_render", fuzz::RecordInput(v, records));
            Add("fuzz_rebuild", fuzz::RecordInput(v, records));
            // The mode byte 3 goes in front with no version byte, because RecordInput already
            // carries v.
            Add("fuzz_actions", Cat({One(3), fuzz::RecordInput(v, records)}));
        }
        // Walks the main timeline; WalkTimeline goes into sprites on its own.
        WalkTimeline(p, p.catalog.mainTags, v);
        for (const ImageItem& item : p.catalog.images) {
            if (!item.record) continue;
            // The JPEG tables record, when there is one, is placed ahead of each image record so
            // DefineBits data arrives together with it.
            auto tables = p.catalog.jpegTables ? Stored(p, *p.catalog.jpegTables) : std::span<const uint8_t>{};
            auto raw = Stored(p, *item.record);
            if (!raw.empty()) Add("fuzz_images", Cat({One(1), fuzz::RecordInput(v, Cat({tables, raw}))}));
            // Only the image data of JPEG records other than DefineBits is seeded as a bare
            // picture for mode 0.
            if (const JpegImageDef* j = item.record->As<JpegImageDef>(); j && item.tagCode != tag::DefineBits)
                Add("fuzz_images", Cat({One(0), j->imageData}));
        }
    }

private:
    // Seeds come from action, clip-action, button, ABC and shape records, and it recurses into
    // each sprite's children. The four buffers collect stream and video records so one combined
    // input can be built after the loop.
    void WalkTimeline(const MovieParser& p, const std::vector<RecordPtr>& records, uint8_t v) {
        Bytes streamHead, videoStream;
        Bytes stream, video;
        for (const RecordPtr& rec : records) {
            const uint16_t code = rec->Code();
            // Each action seed is framed as a mode byte, the version, then the bytes read by the
            // parser.
            if (const auto* act = rec->As<DoActionRec>()) Add("fuzz_actions", Cat({One(0), One(v), act->actions}));
            if (const auto* place = rec->As<PlaceObject2Rec>(); place && !place->clipActions.empty())
                Add("fuzz_actions", Cat({One(2), One(v), place->clipActions}));
            // Only DefineButton2 is taken, because fuzz_actions mode 1 reads its condition list.
            if (const auto* button = rec->As<ButtonDef>();
                button && code == tag::DefineButton2 && !button->actions.empty())
                Add("fuzz_actions", Cat({One(1), One(v), button->actions}));
            if (const auto* abc = rec->As<DoAbcRec>(); abc && abc->abc.size() <= kMaxAbcSeedBytes)
                Add("fuzz_abc", abc->abc);
            if (const auto* sprite = rec->As<SpriteDef>()) WalkTimeline(p, sprite->children, v);
            if (code == tag::DefineShape || code == tag::DefineShape2 || code == tag::DefineShape3 ||
                code == tag::DefineShape4) {
                // Maps the record code to the fuzz_shapes mode byte: 0 to 3 for DefineShape to
                // DefineShape4.
                const uint8_t mode = code == tag::DefineShape    ? 0
                                     : code == tag::DefineShape2 ? 1
                                     : code == tag::DefineShape3 ? 2
                                                                 : 3;
                auto body = StoredBody(p, *rec);
                if (!body.empty()) Add("fuzz_shapes", Cat({One(mode), body}));
            }
            // Everything below needs the record's stored bytes including its header, so records
            // that fail Stored are skipped from here.
            auto raw = Stored(p, *rec);
            if (raw.empty()) continue;
            if (code == tag::DefineSound) Add("fuzz_sounds", fuzz::RecordInput(v, raw));
            // Only the last stream head and the last video stream definition seen are kept.
            if (code == tag::SoundStreamHead || code == tag::SoundStreamHead2)
                streamHead.assign(raw.begin(), raw.end());
            if (code == tag::DefineVideoStream) videoStream.assign(raw.begin(), raw.end());
            // The 16 KiB limit is checked before appending, so a buffer can end up one record past
            // it.
            if (code == tag::SoundStreamBlock && stream.size() < 16 * 1024)
                stream.insert(stream.end(), raw.begin(), raw.end());
            if (code == tag::VideoFrame && video.size() < 16 * 1024) video.insert(video.end(), raw.begin(), raw.end());
            // ShowFrame is appended whatever the buffer size, so frame boundaries stay in the
            // gathered stream.
            if (code == tag::ShowFrame) {
                stream.insert(stream.end(), raw.begin(), raw.end());
                video.insert(video.end(), raw.begin(), raw.end());
            }
        }
        // The sound head goes first so the blocks after it can be read against it.
        if (!streamHead.empty() && !stream.empty()) Add("fuzz_sounds", fuzz::RecordInput(v, Cat({streamHead, stream})));
        // The video input carries the stream head as well, so blocks that sit between frames still
        // have their head.
        if (!videoStream.empty() && !video.empty())
            Add("fuzz_sounds", fuzz::RecordInput(v, Cat({videoStream, streamHead, video})));
    }

    void Add(const std::string& target, std::span<const uint8_t> seed) {
        const size_t cap = target == "fuzz_abc" ? kMaxAbcSeedBytes : kMaxSeedBytes;
        // Empty and oversized seeds return before the counter is touched. Because of the
        // post-increment, the first 16 accepted seeds per target per movie are kept and later ones
        // are dropped.
        if (seed.empty() || seed.size() > cap || counts_[target]++ >= kPerMovieAndKind * 8) return;
        seeds_[target].emplace_back(seed.begin(), seed.end());
    }

    SeedSets& seeds_;
    std::map<std::string, size_t> counts_;
};

// FNV-1a over the bytes: each byte is XORed in and then multiplied by the prime, so equal inputs
// always give the same file name.
uint64_t Fnv1a(const Bytes& b) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Writes at most kMaxSeedsPerTarget seeds, spread evenly over the candidates.
size_t WriteSeeds(const fs::path& dir, const std::vector<Bytes>& candidates, size_t built) {
    fs::create_directories(dir);
    size_t written = 0;
    auto write = [&](const Bytes& b) {
        char name[32];
        // The hash is written as 16 hex digits, which fits in the buffer along with its
        // terminating zero.
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(Fnv1a(b)));
        const fs::path path = dir / name;
        // Equal seeds, or files left from an earlier run, are not written again and are not
        // counted in written.
        if (fs::exists(path)) return;
        test::WriteFileBytes(path, b);
        ++written;
    };
    // The built seeds come first in the candidate list and are all written, even when there are
    // more of them than kMaxSeedsPerTarget.
    for (size_t i = 0; i < built && i < candidates.size(); ++i) write(candidates[i]);
    const size_t rest = candidates.size() - std::min(built, candidates.size());
    const size_t room = kMaxSeedsPerTarget > built ? kMaxSeedsPerTarget - built : 0;
    // This takes m = min(rest, room) corpus candidates at index built + k·rest/m. For example,
    // with rest = 1000 and room = 390, k = 1 gives built + 2 and k = 389 gives built + 997, so the
    // picks stay within range and are spread across the corpus in movie order.
    for (size_t k = 0; k < std::min(rest, room); ++k) write(candidates[built + k * rest / std::min(rest, room)]);
    return written;
}

} // namespace

// Returns 2 when the argument count is wrong and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    SeedSets seeds;
    AddBuilt(seeds);
    std::map<std::string, size_t> built;
    // Records how many built seeds each target has before corpus seeds are added, so WriteSeeds
    // can tell the two apart.
    for (const char* t : kTargets) built[t] = seeds[t].size();

    const auto movies = test::CorpusMovies();
    CorpusSeeds corpus(seeds);
    for (const fs::path& movie : movies) {
        std::error_code ec;
        // Movies over 4 MiB are skipped, as are those whose size cannot be read.
        if (fs::file_size(movie, ec) > 4 * 1024 * 1024 || ec) continue;
        corpus.AddMovie(test::ReadFileBytes(movie));
    }
    for (const char* t : kTargets) {
        // Prints how many files were newly written next to how many candidates there were, and the
        // two can differ because of the cap and duplicate hashes.
        const size_t n = WriteSeeds(out / t, seeds[t], built[t]);
        std::printf("%-16s %zu seeds (%zu candidates)\n", t, n, seeds[t].size());
    }
    if (movies.empty()) std::printf("no corpus: built seeds only\n");
    return 0;
}

/*
 * Writes small movies to disk for the frontend tests, one movie per public function. Tag bodies
 * are encoded by hand with BitWriter and listed as records with their tags. BuildMovie then frames
 * them with a layout whose frame count is set to match, and WriteBytes saves the result. The
 * helpers in the unnamed namespace each produce one tag body and use the shared k-prefixed ids and
 * image sizes, so records that refer to each other agree, such as a placement of kSprite or a text
 * naming kFont. Each writer returns false when the file cannot be written in full, and
 * WriteMediaMovie also when the JPEG cannot be encoded.
 */
#include "movie_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <zlib.h>

#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"

namespace pelgrave::test {

using namespace tarnel;

namespace {

// compressBound gives room for the worst case. compress writes the real length back into size, and
// the vector is cut to that length.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), raw.size());
    out.resize(size);
    return out;
}

// DefineBitsLossless, 32-bit ARGB, one colour.
std::vector<uint8_t> Lossless(uint16_t id, uint8_t r, uint8_t g, uint8_t b) {
    BitWriter w;
    w.UI16(id);
    w.UI8(5);
    w.UI16(kImageWidth);
    w.UI16(kImageHeight);
    std::vector<uint8_t> pixels;
    // Each pixel is four bytes, with 0xFF first and then the colour. The whole pixel buffer is
    // compressed after the header fields.
    for (int i = 0; i < kImageWidth * kImageHeight; ++i) pixels.insert(pixels.end(), {0xFF, r, g, b});
    w.Bytes(Deflate(pixels));
    return w.Take();
}

// Draws a solid-filled rectangle from the origin: one fill style, no line styles, a move to (0,
// 0), then four straight edges of +width, +height, -width and -height that return to the start.
// For width 2000 and height 1200, the edges end at (2000, 0), (2000, 1200), (0, 1200) and (0, 0).
std::vector<uint8_t> Rectangle(uint16_t id, int32_t width, int32_t height, uint8_t r = 0xE0, uint8_t g = 0x30,
                               uint8_t b = 0x30) {
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, width, 0, height});
    w.UI8(1); // one solid fill
    w.UI8(0x00);
    w.UI8(r);
    w.UI8(g);
    w.UI8(b);
    w.UI8(0); // no line styles
    // These are the index widths: 1 bit for the single fill, 0 bits for lines.
    w.UB(1, 4);
    w.UB(0, 4);
    w.UB(0, 1);
    w.UB(0, 1);
    w.UB(0, 1);
    w.UB(0, 1);
    w.UB(1, 1);
    w.UB(1, 1); // fill 0 and move
    // The move uses 1-bit coordinates, enough for two zeros. The 1-bit fill index that follows
    // selects fill 1.
    w.UB(1, 5);
    w.SB(0, 1);
    w.SB(0, 1);
    w.UB(1, 1);
    auto edge = [&w](bool vertical, int32_t delta) {
        // The width field stores n - 2, so n is at least 2. Each edge is marked as a straight edge
        // that is not a general line, and the next bit picks vertical over horizontal.
        const unsigned n = std::max(2u, SignedBitCount(delta));
        w.UB(1, 1);
        w.UB(1, 1);
        w.UB(n - 2, 4);
        w.UB(0, 1);
        w.UB(vertical, 1);
        w.SB(delta, n);
    };
    edge(false, width);
    edge(true, height);
    edge(false, -width);
    edge(true, -height);
    // Six zero bits end the shape records.
    w.UB(0, 6);
    return w.Take();
}

// DefineFont2 without glyphs: enough for a text to name it.
std::vector<uint8_t> Font(uint16_t id) {
    BitWriter w;
    w.UI16(id);
    w.UI8(0x00); // no flags
    w.UI8(1);    // Latin
    // Name length 4, then the four name bytes.
    w.UI8(4);
    w.Bytes(std::vector<uint8_t>{'D', 'e', 'm', 'o'});
    w.UI16(0); // no glyphs
    w.UI16(2); // the code table follows the offset table
    return w.Take();
}

std::vector<uint8_t> EditText(uint16_t id) {
    BitWriter w;
    w.UI16(id);
    WriteRect(w, {0, 2000, 0, 400});
    w.UI8(0x80 | 0x04 | 0x01); // has text, colour and font
    w.UI8(0x00);
    w.UI16(kFont);
    w.UI16(240);
    w.UI8(0x10);
    w.UI8(0x20);
    w.UI8(0x30);
    w.UI8(0xFF);
    // The variable name greeting, then the initial text Hello, both zero-terminated.
    w.String("greeting");
    w.String("Hello");
    return w.Take();
}

// With both offsets zero, no matrix is written and the flags byte is 0x02. Any offset adds a
// matrix that holds only the translation, in twips.
std::vector<uint8_t> Place(uint16_t id, uint16_t depth, int32_t x = 0, int32_t y = 0) {
    BitWriter w;
    w.UI8(x || y ? 0x06 : 0x02); // has character (and matrix)
    w.UI16(depth);
    w.UI16(id);
    if (x || y) {
        Matrix m;
        m.translateX = x;
        m.translateY = y;
        WriteMatrix(w, m);
    }
    return w.Take();
}

// Succeeds only if the file opens and every byte is written in one call.
bool WriteBytes(const QString& path, const std::vector<uint8_t>& movie) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(reinterpret_cast<const char*>(movie.data()), static_cast<qint64>(movie.size())) ==
           static_cast<qint64>(movie.size());
}

} // namespace

// The root timeline places kSprite, whose own timeline places kShape over two frames (the 2 passed
// matches its two ShowFrame records). The images, the font and the edit text are defined but never
// placed on the root.
bool WriteFixtureMovie(const QString& path) {
    const std::vector<RawRecord> sprite = {
        {tag::PlaceObject2, Place(kShape, 1)}, {tag::ShowFrame, {}}, {tag::ShowFrame, {}}, {tag::End, {}}};
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0x20, 0x40, 0x80}},
        {tag::DefineBitsLossless, Lossless(kImageA, 0xFF, 0, 0)},
        {tag::DefineBitsLossless, Lossless(kImageB, 0, 0, 0xFF)},
        {tag::DefineShape, Rectangle(kShape, 2000, 1200)},
        {tag::DefineFont2, Font(kFont)},
        {tag::DefineEditText, EditText(kEditText)},
        {tag::DefineSprite, EncodeSpriteBody(kSprite, 2, sprite)},
        {tag::PlaceObject2, Place(kSprite, 1)},
        {tag::DoAction, {0x07, 0x00}}, // stop
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 1;
    return WriteBytes(path, BuildMovie(layout, records));
}

// Rectangle 1 is placed at (1000, 1000) twips, 50 pixels in, and shown over two frames on white.
bool WriteRedRectangleMovie(const QString& path) {
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineShape, Rectangle(1, 2000, 1200, 0xFF, 0x00, 0x00)},
        {tag::PlaceObject2, Place(1, 1, 1000, 1000)},
        {tag::ShowFrame, {}},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 2;
    return WriteBytes(path, BuildMovie(layout, records));
}

bool WriteThreeColourMovie(const QString& path) {
    // 550 by 400 pixels in twips, so each rectangle covers that whole area.
    constexpr int32_t kStageWidth = 550 * 20, kStageHeight = 400 * 20;
    // Each frame adds the next colour at a higher depth, on top of the one before, so frames 1, 2
    // and 3 show red, green and blue on top.
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineShape, Rectangle(1, kStageWidth, kStageHeight, 0xFF, 0x00, 0x00)},
        {tag::DefineShape, Rectangle(2, kStageWidth, kStageHeight, 0x00, 0xFF, 0x00)},
        {tag::DefineShape, Rectangle(3, kStageWidth, kStageHeight, 0x00, 0x00, 0xFF)},
        {tag::PlaceObject2, Place(1, 1)},
        {tag::ShowFrame, {}},
        {tag::PlaceObject2, Place(2, 2)},
        {tag::ShowFrame, {}},
        {tag::PlaceObject2, Place(3, 3)},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 3;
    return WriteBytes(path, BuildMovie(layout, records));
}

bool WriteMediaMovie(const QString& path) {
    // An 8 by 6 picture is encoded as JPEG by Qt into memory, and the bytes follow the id
    // directly.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG")) return false;
    BitWriter image;
    image.UI16(kMediaJpeg);
    image.Bytes(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    // MP3, 44 kHz, 16 bit, stereo: one silent frame after the seek samples.
    BitWriter sound;
    sound.UI16(kMediaMp3);
    sound.UI8((2 << 4) | (3 << 2) | (1 << 1) | 1);
    sound.UI32(1152);
    sound.UI16(0);
    // The frame is 417 bytes, with only its first four set. The rest stays zero.
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x64;
    sound.Bytes(frame);
    // The three media are defined, but nothing is placed.
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineBitsJPEG2, image.Take()},
        {tag::DefineBitsLossless, Lossless(kMediaLossless, 0, 0xFF, 0)},
        {tag::DefineSound, sound.Take()},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 1;
    return WriteBytes(path, BuildMovie(layout, records));
}

bool WriteScriptMovie(const QString& path) {
    // The sprite is exported under this name, and a DoInitAction for the same id gives it actions.
    const std::string className = "__Packages.com.demo.Greeter";
    BitWriter exports;
    // One export: the id, then the zero-terminated name.
    exports.UI16(1);
    exports.UI16(kClassSprite);
    exports.String(className);
    BitWriter init;
    init.UI16(kClassSprite);
    init.Bytes(std::vector<uint8_t>{0x07, 0x00}); // stop: any actions make the class item
    const std::vector<RawRecord> sprite = {{tag::ShowFrame, {}}, {tag::End, {}}};
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineShape, Rectangle(1, 2000, 1200, 0xFF, 0x00, 0x00)},
        {tag::DefineSprite, EncodeSpriteBody(kClassSprite, 1, sprite)},
        {tag::ExportAssets, exports.Take()},
        {tag::DoInitAction, init.Take()},
        {tag::PlaceObject2, Place(1, 1, 1000, 1000)},
        {tag::DoAction, {0x07, 0x00}}, // stop
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 1;
    return WriteBytes(path, BuildMovie(layout, records));
}

// Builds a DefineFont2 with a single glyph, mapped to A.
bool WriteGlyphFontMovie(const QString& path) {
    // One glyph: a block from (100, -700) to (700, 0) on the 1024-unit em square.
    BitWriter glyph;
    glyph.UB(1, 4); // one fill bit
    glyph.UB(0, 4); // no line bits
    glyph.UB(0, 1);
    glyph.UB(0, 1);
    glyph.UB(0, 1);
    glyph.UB(0, 1);
    glyph.UB(1, 1);
    glyph.UB(1, 1); // fill 0, move
    // Both move coordinates share one width, so the width is taken from the larger need, here that
    // of -700.
    const unsigned moveBits = std::max(SignedBitCount(100), SignedBitCount(-700));
    glyph.UB(moveBits, 5);
    glyph.SB(100, moveBits);
    glyph.SB(-700, moveBits);
    glyph.UB(1, 1);
    auto edge = [&glyph](bool vertical, int32_t delta) {
        const unsigned n = std::max(2u, SignedBitCount(delta));
        glyph.UB(1, 1);
        glyph.UB(1, 1);
        glyph.UB(n - 2, 4);
        glyph.UB(0, 1);
        glyph.UB(vertical, 1);
        glyph.SB(delta, n);
    };
    // The four edges go 600 across, 700 down, back and up, closing the block at its start (100,
    // -700).
    edge(false, 600);
    edge(true, 700);
    edge(false, -600);
    edge(true, -700);
    glyph.UB(0, 6);
    const std::vector<uint8_t> shape = glyph.Take();
    BitWriter font;
    font.UI16(kGlyphFont);
    font.UI8(0x04); // wide codes
    font.UI8(1);
    font.UI8(4);
    font.Bytes(std::vector<uint8_t>{'B', 'l', 'o', 'c'});
    // One glyph. Its offset is 4 because the offset table entry and the code table offset take two
    // bytes each.
    font.UI16(1);
    font.UI16(4); // the glyph follows the offset table and the code table offset
    // The code table starts right after the glyph, at 4 plus the glyph's length.
    font.UI16(static_cast<uint16_t>(4 + shape.size()));
    font.Bytes(shape);
    // With wide codes the glyph's code is 16 bits, here A.
    font.UI16('A');
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineFont2, font.Take()},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 1;
    return WriteBytes(path, BuildMovie(layout, records));
}

bool WriteMorphMovie(const QString& path) {
    // A 40 px square moving from (0, 0) red to (60, 60) blue.
    auto edges = [](BitWriter& w, bool styles, int32_t at) {
        // Writes one edge list. With styles, it selects fill 1 by a 1-bit index. Without them, as
        // in the end edges, the fill width is 0 and no style bit follows. Both kinds move to (at,
        // at) and draw an 800-twip square.
        w.UB(styles ? 1 : 0, 4); // fill bits (none in the end edges)
        w.UB(0, 4);
        w.UB(0, 1);
        w.UB(0, 1);
        w.UB(0, 1);
        w.UB(0, 1);
        w.UB(styles ? 1 : 0, 1);
        w.UB(1, 1); // (fill 0 and) move
        // Even at = 0 needs a width, so at least 2 bits are used.
        const unsigned bits = std::max(2u, SignedBitCount(at));
        w.UB(bits, 5);
        w.SB(at, bits);
        w.SB(at, bits);
        if (styles) w.UB(1, 1);
        for (const auto& [vertical, delta] : {std::pair{false, 800}, {true, 800}, {false, -800}, {true, -800}}) {
            const unsigned n = std::max(2u, SignedBitCount(delta));
            w.UB(1, 1);
            w.UB(1, 1);
            w.UB(n - 2, 4);
            w.UB(0, 1);
            w.UB(vertical, 1);
            w.SB(delta, n);
        }
        w.UB(0, 6);
    };
    BitWriter styles;
    styles.UI8(1);    // one fill
    styles.UI8(0x00); // solid
    styles.Bytes(std::vector<uint8_t>{0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF});
    styles.UI8(0); // no lines
    // The start edges go into the same buffer after the fill and line styles, so start.size()
    // covers the styles and the start edges together.
    edges(styles, true, 0);
    BitWriter end;
    edges(end, false, 1200);
    const std::vector<uint8_t> start = styles.Take(), finish = end.Take();
    BitWriter morph;
    morph.UI16(kMorph);
    WriteRect(morph, {0, 800, 0, 800});
    // The end bounds 1200 to 2000 match the square drawn from (1200, 1200).
    WriteRect(morph, {1200, 2000, 1200, 2000});
    // The 32-bit offset counts the styles plus the start edges, so the end edges are found right
    // after them.
    morph.UI32(static_cast<uint32_t>(start.size()));
    morph.Bytes(start);
    morph.Bytes(finish);
    const std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineMorphShape, morph.Take()},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    MovieLayout layout;
    layout.frameCount = 1;
    return WriteBytes(path, BuildMovie(layout, records));
}

// Places rectangle 1 in the first frame and moves it in each later frame.
bool WriteManyFramesMovie(const QString& path, int frames) {
    std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0xFF, 0xFF, 0xFF}},
        {tag::DefineShape, Rectangle(1, 2000, 1200)},
    };
    for (int i = 0; i < frames; ++i) {
        BitWriter w;
        w.UI8(i == 0 ? 0x06 : 0x05); // place with a matrix, then move it
        w.UI16(1);
        // Only the first record names the character. Later records change what is already at depth
        // 1.
        if (i == 0) w.UI16(1);
        Matrix m;
        // x steps 20 twips per frame and wraps every 500 frames. Frame 501 (i = 500) is back at 0,
        // and frame 502 is at 20.
        m.translateX = (i % 500) * 20;
        WriteMatrix(w, m);
        records.push_back({tag::PlaceObject2, w.Take()});
        records.push_back({tag::ShowFrame, {}});
    }
    records.push_back({tag::End, {}});
    MovieLayout layout;
    // The header count is 16 bits, so frames is narrowed to fit it.
    layout.frameCount = static_cast<uint16_t>(frames);
    return WriteBytes(path, BuildMovie(layout, records));
}

} // namespace pelgrave::test

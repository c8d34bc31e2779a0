/*
 * Builds movie records in memory for the renderer tests and loads them into a document. Some
 * record helpers encode a structured body through the record writer. Others assemble the bytes
 * directly with a BitWriter. LoadMovie appends the End record, wraps the records in a movie layout
 * and parses the result back from a memory source. The pixel helpers read an RgbaPicture after
 * rendering and treat coordinates outside it as not matching.
 */
#include "render/render_fixtures.h"

#include <cstdlib>
#include <zlib.h>

#include "engine/core/byte_source.h"
#include "engine/core/record_write.h"

namespace tarnel::test {

RawRecord RecordOf(uint16_t code, RecordBody body) {
    Record r;
    r.header.code = code;
    r.body = std::move(body);
    return {code, EncodeRecordBody(r)};
}

RawRecord ShapeRecordOf(const DefineShapeRecord& shape) {
    BitWriter w;
    // Shapes other than DefineShape4 go through the general writer. DefineShape4 is written by
    // hand so that one bounds value serves twice, followed by a flags byte.
    if (shape.code != tag::DefineShape4) {
        WriteDefineShapeBody(w, shape);
        return {shape.code, w.Take()};
    }
    w.UI16(shape.characterId);
    // The same rectangle is written twice: once as the shape bounds and once as the edge bounds.
    WriteRect(w, shape.bounds);
    WriteRect(w, shape.bounds);
    w.UI8(0x01); // uses scaling strokes
    WriteShapeWithStyles(w, ShapeFormat::For(tag::DefineShape4), shape.shape);
    return {tag::DefineShape4, w.Take()};
}

PlaceObject2Rec Place(uint16_t id, uint16_t depth, const Matrix* m) {
    PlaceObject2Rec p;
    // The character flag is always set, so the placement adds a character rather than only
    // changing an existing depth. The matrix flag is added only when a matrix pointer is given.
    p.flags = place::HasCharacter;
    p.id = id;
    p.depth = depth;
    if (m) {
        p.flags |= place::HasMatrix;
        p.matrix = *m;
    }
    return p;
}

RawRecord PlaceRecord(const PlaceObject2Rec& p, uint16_t code) { return RecordOf(code, p); }

RawRecord ShowFrame() { return {tag::ShowFrame, {}}; }

RawRecord Lossless2Record(uint16_t id, uint16_t width, uint16_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> argb;
    // Each complete 4-byte RGBA pixel becomes premultiplied ARGB, and trailing bytes that do not
    // form a whole pixel are dropped. For example, 200,100,0,128 becomes 128,100,50,0, since
    // integer division gives 200*128/255 = 100 and 100*128/255 = 50.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        argb.push_back(uint8_t(a));
        for (int k = 0; k < 3; ++k) argb.push_back(uint8_t(rgba[i + size_t(k)] * a / 255));
    }
    // compressBound gives the worst-case output size. compress then rewrites size to the number of
    // bytes it produced, and the vector is shrunk to that.
    uLongf size = compressBound(argb.size());
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, argb.data(), argb.size());
    z.resize(size);
    BitWriter w;
    w.UI16(id);
    w.UI8(5);
    w.UI16(width);
    w.UI16(height);
    w.Bytes(z);
    return {tag::DefineBitsLossless2, w.Take()};
}

RawRecord MorphRecord(uint16_t id, const std::vector<ShapeRecord>& start, const std::vector<ShapeRecord>& end,
                      Rect startBounds, Rect endBounds, Rgba startColor, Rgba endColor) {
    // The morph data is one fill style with a start and an end colour, then no line styles, then
    // the start edges. The end edges follow after their own bit-count byte.
    BitWriter styles;
    styles.UI8(1);
    styles.UI8(fill::Solid);
    for (const Rgba& c : {startColor, endColor}) {
        styles.UI8(c.r);
        styles.UI8(c.g);
        styles.UI8(c.b);
        styles.UI8(c.a);
    }
    styles.UI8(0);    // no line styles
    styles.UI8(0x10); // one fill bit, no line bits
    WriteShapeRecords(styles, ShapeFormat::For(tag::DefineShape), 1, 0, start);
    std::vector<uint8_t> data = styles.Take();
    // The offset is taken after the start edges are written, so it points at the end edges'
    // bit-count byte.
    const auto offset = static_cast<uint32_t>(data.size());
    BitWriter ends;
    ends.UI8(0x10);
    WriteShapeRecords(ends, ShapeFormat::For(tag::DefineShape), 1, 0, end);
    const std::vector<uint8_t> tail = ends.Take();
    data.insert(data.end(), tail.begin(), tail.end());
    MorphShapeDef m;
    m.id = id;
    m.startBounds = startBounds;
    m.endBounds = endBounds;
    m.endEdgesOffset = offset;
    m.morphData = std::move(data);
    return RecordOf(tag::DefineMorphShape, m);
}

// The frame size is in twips, 20 per pixel, so the default 100 x 100 pixels becomes 2000 x 2000. A
// load failure returns nullptr. The End record goes onto this function's own copy of the records.
std::unique_ptr<MovieDocument> LoadMovie(std::vector<RawRecord> records, int32_t w, int32_t h, uint8_t version) {
    MovieLayout layout;
    layout.version = version;
    layout.frameSize = {0, w * 20, 0, h * 20};
    records.push_back({tag::End, {}});
    const std::vector<uint8_t> bytes = BuildMovie(layout, records);
    auto doc = CreateDocument("built.swf", SourceKind::Swf);
    MemorySource src(bytes.data(), bytes.size());
    if (!LoadDocumentFrom(*doc, src)) return nullptr;
    return doc;
}

std::string PixelText(const render::RgbaPicture& p, int32_t x, int32_t y) {
    // Out-of-range coordinates give the text "outside" instead of reading past the picture.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return "outside";
    const uint8_t* q = p.At(x, y);
    return std::to_string(q[0]) + "," + std::to_string(q[1]) + "," + std::to_string(q[2]) + "," + std::to_string(q[3]);
}

// Every channel must differ from the wanted colour by at most tolerance, so a tolerance of 0
// demands an exact match. Coordinates outside the picture never match.
bool PixelNear(const render::RgbaPicture& p, int32_t x, int32_t y, const Rgba& c, int tolerance) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
    const uint8_t* q = p.At(x, y);
    const int want[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(q[i]) - want[i]) > tolerance) return false;
    return true;
}

} // namespace tarnel::test

// Writes the bundled demo movie: a small compressed movie built with the
// engine's own record writers. It grows as the engine learns more kinds.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/core/bit_writer.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"

using namespace tarnel;

namespace {

// A filled rectangle as a DefineShape body.
std::vector<uint8_t> RectangleShape(uint16_t id, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    BitWriter bw;
    bw.UI16(id);
    WriteRect(bw, {0, w, 0, h});
    bw.UI8(1);    // one fill style
    bw.UI8(0x00); // solid
    bw.UI8(r);
    bw.UI8(g);
    bw.UI8(b);
    bw.UI8(0);   // no line styles
    // One fill bit is enough to name fill style 1. Zero line bits are used because there are no
    // line styles.
    bw.UB(1, 4); // fill bits
    bw.UB(0, 4); // line bits
    // Style change: move to (0,0), fill style 0 = 1.
    bw.UB(0, 1);
    // After the type flag 0, which marks a non-edge record, these flags say: no new styles, no
    // line style, no fill style 1.
    bw.UB(0, 1);
    bw.UB(0, 1);
    bw.UB(0, 1);
    // The fill style 0 and move-to flags are set. The move-to is a 5-bit size of 1, then both
    // coordinates in one bit each, both 0.
    bw.UB(1, 1);
    bw.UB(1, 1);
    bw.UB(1, 5);
    bw.SB(0, 1);
    bw.SB(0, 1);
    // The fill style 0 index, written in the fill-bits width of 1, selects style 1.
    bw.UB(1, 1);
    // A straight edge record: the edge flag, the straight flag, the bit count stored as n-2 in 4
    // bits, the general-line flag 0, the vertical flag, then the delta. n is kept at least 2 so
    // the stored count never goes below 0.
    auto edge = [&bw](bool vertical, int32_t delta) {
        unsigned n = std::max(2u, SignedBitCount(delta));
        bw.UB(1, 1);
        bw.UB(1, 1);
        bw.UB(n - 2, 4);
        bw.UB(0, 1);
        bw.UB(vertical, 1);
        bw.SB(delta, n);
    };
    // Right by w, down by h, left, then up, which returns to the origin and closes the path.
    edge(false, w);
    edge(true, h);
    edge(false, -w);
    edge(true, -h);
    // Six zero bits, a non-edge flag with all five state flags clear, form the end record.
    bw.UB(0, 6); // end of shape
    return bw.Take();
}

std::vector<uint8_t> Place(uint16_t id, uint16_t depth, int32_t x, int32_t y) {
    BitWriter bw;
    bw.UI8(0x06); // HasMatrix | HasCharacter
    bw.UI16(depth);
    bw.UI16(id);
    Matrix m;
    m.translateX = x;
    m.translateY = y;
    WriteMatrix(bw, m);
    return bw.Take();
}

std::vector<uint8_t> Label(const char* s) {
    BitWriter bw;
    bw.String(s);
    return bw.Take();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUT.swf\n");
        return 2;
    }
    std::vector<RawRecord> sprite = {
        {tag::PlaceObject2, Place(1, 1, 0, 0)},
        {tag::ShowFrame, {}},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    std::vector<RawRecord> records = {
        {tag::SetBackgroundColor, {0x20, 0x40, 0x80}},
        {tag::DefineShape, RectangleShape(1, 2000, 1200, 0xE0, 0x30, 0x30)},
        {tag::DefineShape, RectangleShape(2, 800, 800, 0x30, 0xC0, 0x50)},
        {tag::DefineSprite, EncodeSpriteBody(3, 2, sprite)},
        {tag::FrameLabel, Label("start")},
        {tag::PlaceObject2, Place(1, 1, 400, 400)},
        {tag::PlaceObject2, Place(3, 2, 3000, 2000)},
        {tag::ShowFrame, {}},
        {tag::PlaceObject2, Place(2, 3, 6000, 4000)},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    // The frame count 2 matches the two ShowFrame records in the main list.
    MovieLayout layout;
    layout.frameCount = 2;
    std::vector<uint8_t> movie = BuildMovie(layout, records, Compression::Zlib);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    // One check after the write covers both a failed open and a failed write, since either leaves
    // the stream bad.
    if (!out) {
        std::fprintf(stderr, "make_demo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Shapes: the first byte picks the tag (DefineShape, 2, 3 or 4), the rest is
// its body. DefineShape/2/3 are read, written back and turned into SVG;
// DefineShape4 is kept as stored and its styles and records read.
#include "engine/core/shape_records.h"
#include "engine/export/svg_writer.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

namespace {

// Even ids have a bitmap beside the SVG, odd ids none, so both paths run.
std::optional<SvgBitmap> SomeBitmaps(uint16_t id) {
    if (id % 2) return std::nullopt;
    return SvgBitmap{"image" + std::to_string(id) + ".png", 1 + id % 64, 1 + id % 32};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr uint16_t kCodes[] = {tag::DefineShape, tag::DefineShape2, tag::DefineShape3, tag::DefineShape4};
    const uint16_t code = kCodes[data[0] & 3];
    BitReader r(data + 1, size - 1);
    if (code == tag::DefineShape4) {
        StoredShape4 stored;
        if (!ReadStoredShape4(r, size - 1, stored).ok()) return 0;
        ShapeWithStyles shape;
        (void)ParseShape4Styles(stored, shape);
        BitWriter w;
        WriteStoredShape4(w, stored);
        return 0;
    }
    DefineShapeRecord shape;
    if (!ReadDefineShape(r, code, shape).ok()) return 0;
    BitWriter w;
    (void)WriteDefineShape(w, shape);
    std::string svg;
    (void)ShapeToSvg(shape, SomeBitmaps, svg);
    return 0;
}

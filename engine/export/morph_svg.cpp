#include "engine/export/morph_svg.h"

#include "engine/export/svg_writer.h"
#include "engine/render/shape_load.h"

namespace tarnel::render {

bool WriteMorphSvg(const Record& rec, uint16_t ratio, const std::string& path, std::string& error) {
    std::optional<LoadedShape> at = LoadMorph(rec, ratio);
    if (!at) {
        error = "not a morph shape";
        return false;
    }
    // The loaded records are in the morph's own coordinates; its bounds make the view box.
    at->shape.bounds = at->bounds;
    const SvgStatus st = WriteShapeSvgFile(at->shape, path, [](uint16_t) { return std::optional<SvgBitmap>(); });
    if (st != SvgStatus::Ok) {
        error = SvgStatusText(st);
        return false;
    }
    return true;
}

} // namespace tarnel::render

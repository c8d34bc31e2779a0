#include "engine/export/morph_svg.h"

#include "engine/export/svg_writer.h"
#include "engine/render/shape_load.h"

namespace tarnel::render {

Status WriteMorphSvg(const Record& rec, uint16_t ratio, const std::string& path) {
    std::optional<LoadedShape> at = LoadMorph(rec, ratio);
    if (!at) return Status::Fail("not a morph shape");
    // The loaded records are in the morph's own coordinates; its bounds make the view box.
    at->shape.bounds = at->bounds;
    const SvgStatus st = WriteShapeSvgFile(at->shape, path, [](uint16_t) { return std::optional<SvgBitmap>(); });
    if (st != SvgStatus::Ok) return Status::Fail(SvgStatusText(st));
    return Status::Ok();
}

} // namespace tarnel::render

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"

namespace tarnel::cli {
namespace {

nlohmann::json RowJson(const FrameRow& r) {
    return {{"depth", r.depth},
            {"characterType", r.characterType},
            {"characterId", r.characterId},
            {"characterName", r.characterName},
            {"translateX", r.translateX},
            {"translateY", r.translateY},
            {"scaleX", r.scaleX},
            {"scaleY", r.scaleY},
            {"rotateSkew1th", r.rotateSkew1th},
            {"rotateSkew2nd", r.rotateSkew2nd},
            {"colorTransform", r.ColorTransformText()}};
}

} // namespace

int RunFrames(const std::string& path, long spriteId, bool json) {
    auto doc = LoadCatalog(path);
    const Catalog& c = doc->parser->catalog;
    const std::vector<FrameItem>* frames = &c.frames;
    if (spriteId >= 0) {
        frames = nullptr;
        for (const SpriteItem& s : c.sprites)
            if (s.characterId == static_cast<uint32_t>(spriteId)) frames = &s.subFrames;  // the last definition wins
        if (!frames) throw CommandError{path + ": no sprite with id " + std::to_string(spriteId)};
    }
    if (json) {
        nlohmann::json out = nlohmann::json::array();
        for (const FrameItem& f : *frames) {
            nlohmann::json rows = nlohmann::json::array();
            for (size_t i = 0; i < f.RowCount(); ++i) rows.push_back(RowJson(*f.Row(i)));
            out.push_back({{"frameIndex", f.index + 1}, {"owner", f.ownerId}, {"rows", std::move(rows)}});
        }
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return 0;
    }
    for (const FrameItem& f : *frames) {
        std::printf("frame %u (%zu objects)\n", f.index + 1, f.RowCount());
        for (size_t i = 0; i < f.RowCount(); ++i) {
            const FrameRow& r = *f.Row(i);
            std::string ct = r.ColorTransformText();
            if (!ct.empty() && ct.back() == '\n') ct.pop_back();
            std::printf("  depth=%u type=%d id=%u name=\"%s\" x=%d y=%d sx=%.4g sy=%.4g r1=%.4g r2=%.4g cx=\"%s\"\n",
                        r.depth, r.characterType, r.characterId, r.characterName.c_str(), r.translateX, r.translateY,
                        static_cast<double>(r.scaleX), static_cast<double>(r.scaleY),
                        static_cast<double>(r.rotateSkew1th), static_cast<double>(r.rotateSkew2nd), ct.c_str());
        }
    }
    return 0;
}

} // namespace tarnel::cli

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"

namespace tarnel::cli {
namespace {

using nlohmann::json;

const char* const kKinds[] = {"image", "shape", "morph", "sound", "video", "font",
                              "text",  "button", "sprite", "frame", "script", "other"};

json Common(const CatalogItem& it) {
    return {{"characterId", it.characterId},
            {"tagTypeName", it.tagTypeName},
            {"tagTypeId", it.tagCode},
            {"dataOffset", it.dataOffset},
            {"dataSize", it.dataSize},
            {"bounds", {it.bounds.xmin, it.bounds.xmax, it.bounds.ymin, it.bounds.ymax}}};
}

json ItemsOf(const Catalog& c, const std::string& kind) {
    json out = json::array();
    auto commons = [&out](const auto& list) {
        for (const auto& it : list) out.push_back(Common(it));
    };
    if (kind == "image") {
        for (const ImageItem& it : c.images) {
            json j = Common(it);
            j["format"] = it.format;
            out.push_back(j);
        }
    } else if (kind == "shape") {
        commons(c.shapes);
    } else if (kind == "morph") {
        commons(c.morphs);
    } else if (kind == "sound") {
        for (const SoundItem& it : c.sounds) {
            json j = Common(it);
            j["format"] = it.format;
            j["sampleRate"] = it.sampleRate;
            j["sampleSize"] = it.sampleSize;
            j["sampleType"] = it.sampleType;
            j["sampleCount"] = it.sampleCount;
            j["isStreamSound"] = it.isStreamSound;
            out.push_back(j);
        }
    } else if (kind == "video") {
        commons(c.videos);
    } else if (kind == "font") {
        for (const FontItem& it : c.fonts) {
            json j = Common(it);
            j["fontName"] = it.fontName;
            j["encoding"] = it.encoding;
            j["languageCode"] = it.languageCode;
            j["isItalic"] = it.isItalic;
            j["isBold"] = it.isBold;
            j["hasFontInfo"] = it.info != nullptr;
            out.push_back(j);
        }
    } else if (kind == "text") {
        for (const TextItem& it : c.texts) {
            json j = Common(it);
            if (it.hasColor) j["color"] = {it.color.r, it.color.g, it.color.b, it.color.a};
            if (it.hasText) j["initialText"] = it.initialText;
            if (it.hasFont) j["fontId"] = it.fontId;
            out.push_back(j);
        }
    } else if (kind == "button") {
        commons(c.buttons);
    } else if (kind == "sprite") {
        for (const SpriteItem& it : c.sprites) {
            json j = Common(it);
            j["frameCount"] = it.frameCount;
            out.push_back(j);
        }
    } else if (kind == "frame") {
        for (const FrameItem& f : c.frames)
            out.push_back({{"frameIndex", f.index + 1}, {"itemCount", f.RowCount()}});
    } else if (kind == "script") {
        for (const ScriptItem& s : c.scripts)
            out.push_back({{"ownerId", s.ReportedId()}, {"ownerType", s.ownerKind}, {"name", s.name}});
    } else if (kind == "other") {
        commons(c.others);
    }
    return out;
}

// Strings from movies are bytes in any code page; keep JSON output valid.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) out += (ch < 0x20 || ch >= 0x7f) ? '?' : static_cast<char>(ch);
    return out;
}

void PrintText(const std::string& kind, const json& items) {
    std::printf("%s (%zu)\n", kind.c_str(), items.size());
    for (const json& j : items) {
        std::string line = "  ";
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string v = it->is_string() ? Printable(it->get<std::string>()) : it->dump();
            line += it.key() + "=" + v + " ";
        }
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

int RunList(const std::string& path, const std::string& kind, bool json) {
    if (!kind.empty()) {
        bool known = false;
        for (const char* k : kKinds) known |= kind == k;
        if (!known) throw CommandError{"unknown kind \"" + kind + "\" (image, shape, morph, sound, video, font, text, "
                                       "button, sprite, frame, script, other)"};
    }
    auto doc = LoadCatalog(path);
    const Catalog& c = doc->parser->catalog;
    nlohmann::json root = nlohmann::json::object();
    for (const char* k : kKinds) {
        if (!kind.empty() && kind != k) continue;
        root[k] = ItemsOf(c, k);
    }
    if (json) {
        std::printf("%s\n", root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return 0;
    }
    for (const char* k : kKinds)
        if (root.contains(k)) PrintText(k, root[k]);
    return 0;
}

} // namespace tarnel::cli

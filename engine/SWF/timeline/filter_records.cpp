/*
 * Turns a filter list into script lines: clear the filters, add one per named kind, read the list
 * back, set each filter's properties by index, then store the list again. Only kinds that
 * FilterName knows appear at all.
 */
#include "engine/SWF/timeline/filter_records.h"

#include <cmath>
#include <cstdio>

#include "engine/SWF/timeline/script_string.h"

namespace tarnel {
namespace {

std::string Color(const Rgba& c) {
    char buf[16];
    // Eight hex digits with alpha last: r 255, g 0, b 0, a 128 gives #ff000080.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

const char* FilterName(FilterKind kind) {
    // Kind 5 and values above 7 have no name, so FilterLines leaves those filters out.
    switch (static_cast<uint8_t>(kind)) {
        case 0: return "dropShadowFilter";
        case 1: return "blurFilter";
        case 2: return "glowFilter";
        case 3: return "bevelFilter";
        case 4: return "gradientGlowFilter";
        case 6: return "adjustColorFilter";
        case 7: return "gradientBevelFilter";
        default: return nullptr;
    }
}

} // namespace

int FilterAngleDegrees(int32_t radians16) {
    // The angle is 16.16 fixed-point radians: 102944 (about 1.5708 × 65536) rounds to 90.
    const double deg = std::round(radians16 / 65536.0 * 180.0 / 3.14159265358979323846);
    if (!std::isfinite(deg)) return 0;
    // fmod keeps the sign, so -90 becomes 270 after 360 is added, and 360 becomes 0.
    int d = static_cast<int>(std::fmod(deg, 360.0));
    if (d < 0) d += 360;
    return d;
}

std::string FilterLines(const std::vector<Filter>& filters, const char* lineEnd) {
    std::string out = std::string("doc.removeAllFilters();") + lineEnd;
    std::vector<const Filter*> added;
    for (const Filter& f : filters) {
        const char* name = FilterName(f.kind);
        if (!name) continue;
        out += std::string("doc.addFilter(\"") + name + "\");" + lineEnd;
        added.push_back(&f);
    }
    if (added.empty()) return out;
    out += std::string("fs=doc.getFilters();") + lineEnd;
    // k counts only the added filters, so fs[k] follows the addFilter order even when unnamed
    // kinds were skipped.
    for (size_t k = 0; k < added.size(); ++k) {
        const Filter& f = *added[k];
        const uint8_t type = static_cast<uint8_t>(f.kind);
        const std::string p = "fs[" + std::to_string(k) + "].";
        auto line = [&](const std::string& prop, const std::string& value) {
            out += p + prop + "=" + value + ";" + lineEnd;
        };
        auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
        auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
        const bool hasBlur = type != 6;
        if (hasBlur) {
            // Blur and distance are 16.16 fixed point: 327680 gives 5.
            line("blurX", JsNumber(f.blurX / 65536.0));
            line("blurY", JsNumber(f.blurY / 65536.0));
        }
        const bool full = type == 0 || type == 2 || type == 3 || type == 4 || type == 7;
        if (full) line("strength", JsNumber(f.strength / 256.0 * 100.0));
        // A pass count outside 1 to 3 writes no quality line.
        if (hasBlur && f.passes >= 1 && f.passes <= 3) {
            static const char* const q[] = {"", "low", "medium", "high"};
            line("quality", quoted(q[f.passes]));
        }
        if (type == 0 || type == 2) line("color", quoted(Color(f.color)));
        if (type == 3) {
            line("shadowColor", quoted(Color(f.color)));
            line("highlightColor", quoted(Color(f.highlight)));
        }
        if (type == 0 || type == 3 || type == 4 || type == 7) {
            line("angle", std::to_string(FilterAngleDegrees(f.angle)));
            line("distance", JsNumber(f.distance / 65536.0));
        }
        if (full) line("knockout", flag(f.knockout));
        if (type == 0 || type == 2) line("inner", flag(f.inner));
        if (type == 0) line("hideObject", "false");
        // onTop wins over inner: when both are set, the type is full.
        if (type == 3 || type == 4 || type == 7) line("type", quoted(f.onTop ? "full" : f.inner ? "inner" : "outer"));
        if (type == 6) {
            line("brightness", "0");
            line("contrast", "0");
            line("saturation", "0");
            line("hue", "0");
        }
    }
    out += std::string("doc.setFilters(fs);") + lineEnd;
    return out;
}

} // namespace tarnel

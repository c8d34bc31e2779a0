#include "engine/SWF/timeline/filter_records.h"

#include <cmath>
#include <cstdio>

#include "engine/SWF/timeline/script_string.h"
#include "engine/core/bit_reader.h"

namespace tarnel {
namespace {

Rgba ReadRgba(BitReader& r) {
    Rgba c;
    c.r = r.UI8();
    c.g = r.UI8();
    c.b = r.UI8();
    c.a = r.UI8();
    return c;
}

// The flag byte that ends most filters: inner, knockout, composite, then
// on-top and four pass bits, or five pass bits.
void ReadFlags(BitReader& r, FilterRecord& f, bool hasOnTop) {
    f.inner = r.UB(1) != 0;
    f.knockout = r.UB(1) != 0;
    r.UB(1);
    if (hasOnTop) {
        f.onTop = r.UB(1) != 0;
        f.passes = static_cast<uint8_t>(r.UB(4));
    } else {
        f.passes = static_cast<uint8_t>(r.UB(5));
    }
    r.Align();
}

std::string Color(const Rgba& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buf;
}

const char* FilterName(uint8_t type) {
    switch (type) {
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

std::vector<FilterRecord> ReadFilterList(const ByteVec& bytes) {
    std::vector<FilterRecord> out;
    if (bytes.empty()) return out;
    BitReader r(bytes.data(), bytes.size());
    const unsigned count = r.UI8();
    for (unsigned k = 0; k < count; ++k) {
        FilterRecord f;
        f.type = r.UI8();
        switch (f.type) {
            case 0:
                f.color = ReadRgba(r);
                f.blurX = r.SI32(); f.blurY = r.SI32(); f.angle = r.SI32(); f.distance = r.SI32();
                f.strength = r.SI16();
                ReadFlags(r, f, false);
                break;
            case 1:
                f.blurX = r.SI32(); f.blurY = r.SI32();
                f.passes = static_cast<uint8_t>(r.UB(5));
                r.UB(3);
                break;
            case 2:
                f.color = ReadRgba(r);
                f.blurX = r.SI32(); f.blurY = r.SI32();
                f.strength = r.SI16();
                ReadFlags(r, f, false);
                break;
            case 3:
                f.color = ReadRgba(r);
                f.highlight = ReadRgba(r);
                f.blurX = r.SI32(); f.blurY = r.SI32(); f.angle = r.SI32(); f.distance = r.SI32();
                f.strength = r.SI16();
                ReadFlags(r, f, true);
                break;
            case 4: case 7: {
                const unsigned n = r.UI8();
                for (unsigned i = 0; i < n && !r.Overrun(); ++i) f.gradientColors.push_back(ReadRgba(r));
                for (unsigned i = 0; i < n && !r.Overrun(); ++i) f.gradientRatios.push_back(r.UI8());
                f.blurX = r.SI32(); f.blurY = r.SI32(); f.angle = r.SI32(); f.distance = r.SI32();
                f.strength = r.SI16();
                ReadFlags(r, f, true);
                break;
            }
            case 5: {
                const unsigned x = r.UI8(), y = r.UI8();
                r.Skip(8 + 4 * static_cast<size_t>(x) * y + 4 + 1);
                break;
            }
            case 6: r.Skip(80); break;
            default: return out;  // an unknown type has no known length
        }
        if (r.Overrun()) break;
        out.push_back(std::move(f));
    }
    return out;
}

int FilterAngleDegrees(int32_t radians16) {
    const double deg = std::round(radians16 / 65536.0 * 180.0 / 3.14159265358979323846);
    if (!std::isfinite(deg)) return 0;
    int d = static_cast<int>(std::fmod(deg, 360.0));
    if (d < 0) d += 360;
    return d;
}

std::string FilterLines(const std::vector<FilterRecord>& filters, const char* lineEnd) {
    std::string out = std::string("doc.removeAllFilters();") + lineEnd;
    std::vector<const FilterRecord*> added;
    for (const FilterRecord& f : filters) {
        const char* name = FilterName(f.type);
        if (!name) continue;
        out += std::string("doc.addFilter(\"") + name + "\");" + lineEnd;
        added.push_back(&f);
    }
    if (added.empty()) return out;
    out += std::string("fs=doc.getFilters();") + lineEnd;
    for (size_t k = 0; k < added.size(); ++k) {
        const FilterRecord& f = *added[k];
        const std::string p = "fs[" + std::to_string(k) + "].";
        auto line = [&](const std::string& prop, const std::string& value) { out += p + prop + "=" + value + ";" + lineEnd; };
        auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
        auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
        const bool hasBlur = f.type != 6;
        if (hasBlur) {
            line("blurX", JsNumber(f.blurX / 65536.0));
            line("blurY", JsNumber(f.blurY / 65536.0));
        }
        const bool full = f.type == 0 || f.type == 2 || f.type == 3 || f.type == 4 || f.type == 7;
        if (full) line("strength", JsNumber(f.strength / 256.0 * 100.0));
        if (hasBlur && f.passes >= 1 && f.passes <= 3) {
            static const char* const q[] = {"", "low", "medium", "high"};
            line("quality", quoted(q[f.passes]));
        }
        if (f.type == 0 || f.type == 2) line("color", quoted(Color(f.color)));
        if (f.type == 3) {
            line("shadowColor", quoted(Color(f.color)));
            line("highlightColor", quoted(Color(f.highlight)));
        }
        if (f.type == 0 || f.type == 3 || f.type == 4 || f.type == 7) {
            line("angle", std::to_string(FilterAngleDegrees(f.angle)));
            line("distance", JsNumber(f.distance / 65536.0));
        }
        if (full) line("knockout", flag(f.knockout));
        if (f.type == 0 || f.type == 2) line("inner", flag(f.inner));
        if (f.type == 0) line("hideObject", "false");
        if (f.type == 3 || f.type == 4 || f.type == 7)
            line("type", quoted(f.onTop ? "full" : f.inner ? "inner" : "outer"));
        if (f.type == 6) {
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

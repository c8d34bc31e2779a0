#include "engine/images/image_lossless.h"

#include "engine/core/decompress.h"
#include "engine/core/record_read.h"

#include <algorithm>

#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

// Byte reader over the inflated data that yields nothing past its end.
class DataCursor {
public:
    explicit DataCursor(const ByteVec& data) : data_(data) {}
    bool Has(size_t n) const { return data_.size() - pos_ >= n; }
    const uint8_t* Take(size_t n) {
        if (!Has(n)) {
            pos_ = data_.size();
            return nullptr;
        }
        const uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Skip(size_t n) { pos_ += std::min(n, data_.size() - pos_); }
    bool AtEnd() const { return pos_ == data_.size(); }

private:
    const ByteVec& data_;
    size_t pos_ = 0;
};

// Bytes one row of pixels takes before its padding to four bytes.
// Format 5 takes four bytes a pixel in both tags (the catalog inflates it so).
size_t RowBytes(uint8_t format, uint32_t width) {
    switch (format) {
        case 3: return width;
        case 4: return size_t(width) * 2;
        default: return size_t(width) * 4;
    }
}

} // namespace

bool DecodeLossless(uint16_t code, const LosslessImageDef& img, DibImage& out, std::string& why) {
    out = DibImage{};
    if (code != tag::DefineBitsLossless && code != tag::DefineBitsLossless2) {
        why = "not a lossless bitmap";
        return false;
    }
    if (img.format != 3 && img.format != 4 && img.format != 5) {
        why = "unknown bitmap format " + std::to_string(img.format);
        return false;
    }
    if (img.width == 0 || img.height == 0) {
        why = "the bitmap has no pixels";
        return false;
    }
    const bool withAlpha = code == tag::DefineBitsLossless2;
    // Data that no zlib stream of its length can inflate to is refused before
    // the bitmap is made: a few bytes must not ask for hundreds of megabytes.
    const uint64_t declared = LosslessInflatedSize(img.format, img.width, img.height, img.colorTableSize, withAlpha);
    if (declared > MaxInflatedSize(img.zlibData.size())) {
        why = "the bitmap's data is far too short for its size";
        return false;
    }
    const int bits = img.format == 3 ? 8 : withAlpha ? 32 : 24;
    if (!out.Create(img.width, img.height, bits)) {
        why = "the bitmap is too large";
        return false;
    }
    out.SetPremultipliedAlpha(withAlpha);

    // Inflated only now, and only once the bitmap's size has proved holdable.
    const ByteVec data = InflateLosslessData(img, withAlpha);
    DataCursor in(data);
    if (img.format == 3) {
        const int entries = int(img.colorTableSize) + 1;
        const size_t entrySize = withAlpha ? 4 : 3;
        for (int i = 0; i < entries; ++i) {
            const uint8_t* e = in.Take(entrySize);
            if (!e) break;
            out.SetPaletteEntry(i, DibColor(e[0], e[1], e[2], withAlpha ? e[3] : 0));
        }
    }

    const size_t rowBytes = RowBytes(img.format, img.width);
    const size_t padding = (4 - rowBytes % 4) % 4;
    for (int32_t y = 0; y < img.height && !in.AtEnd(); ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            if (img.format == 3) {
                const uint8_t* p = in.Take(1);
                if (!p) break;
                out.SetPixel(x, y, p[0]);
            } else if (img.format == 4) {
                const uint8_t* p = in.Take(2);
                if (!p) break;
                const unsigned v = unsigned(p[0]) << 8 | p[1];
                // No alpha in this format: opaque when the image has a fourth byte.
                out.SetPixel(
                    x, y,
                    DibColor(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), withAlpha ? 255 : 0));
            } else {
                // Lossless2: alpha, red, green, blue; Lossless: a reserved byte first.
                const uint8_t* p = in.Take(4);
                if (!p) break;
                out.SetPixel(x, y, DibColor(p[1], p[2], p[3], withAlpha ? p[0] : 0));
            }
        }
        in.Skip(padding);
    }
    return true;
}

} // namespace tarnel

// BMP half of the image kit, our own reader and writer.
// Reads core (12-byte) and info headers (40, 52, 56, 108, 124 bytes);
// 1, 4 and 8-bit palettes, 16, 24 and 32 bits; bottom-up and top-down rows;
// BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS. RLE and embedded JPEG/PNG
// pictures are refused.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/image_formats.h"

namespace tarnel::image_detail {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Everything DecodeBmp reads pixels by, filled and checked against the input size by ParseLayout.
struct BmpLayout {
    int64_t width = 0;
    int64_t height = 0; // always positive; see topDown
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kBiRgb;
    bool masked = false;    // pixels go through the masks below
    uint32_t masks[4] = {}; // red, green, blue, alpha
    size_t paletteOffset = 0;
    uint32_t paletteCount = 0;
    // 3 for the core header's blue-green-red entries, 4 (with a reserved byte) for the longer
    // headers.
    int paletteEntrySize = 4;
    size_t pixelOffset = 0;
    // Bytes per stored row, padded to a multiple of 4.
    uint64_t stride = 0;
};

// One channel of a packed pixel under a mask, scaled to 0..255.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;

    // Example: mask 0x7C00 gives shift 10 and max 31 (five bits).
    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = (uint64_t(1) << std::bit_width(m >> shift)) - 1;
    }
    uint8_t Get(uint32_t v, uint8_t none) const {
        // A zero mask yields `none`, so a missing alpha mask means opaque and a missing colour
        // mask means 0.
        if (mask == 0) return none;
        const uint64_t raw = std::min<uint64_t>((v & mask) >> shift, max);
        // Rounds to nearest: raw 16 of max 31 gives (4080 + 15) / 31 = 132, and raw 31 gives 255.
        return uint8_t((raw * 255 + max / 2) / max);
    }
};

// Reads the 14-byte file header and the info header after it; only 12 info header bytes are known
// to be present until the header size has been checked.
ImageStatus ParseLayout(const uint8_t* data, size_t size, BmpLayout& L) {
    if (size < kFileHeaderSize + 12) return ImageStatus::Fail("BMP file is too short for its headers");
    if (data[0] != 'B' || data[1] != 'M') return ImageStatus::Fail("not a BMP file");
    L.pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    const uint8_t* h = data + kFileHeaderSize;
    uint32_t colorsUsed = 0;
    if (headerSize == 12) {
        // The core header stores unsigned 16-bit sizes, so its pictures are bottom-up.
        L.width = U16(h + 4);
        L.height = U16(h + 6);
        L.bits = U16(h + 10);
        L.paletteEntrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (size < kFileHeaderSize + headerSize) return ImageStatus::Fail("BMP file is too short for its headers");
        L.width = int32_t(U32(h + 4));
        const int32_t height = int32_t(U32(h + 8));
        // A negative height in the longer headers marks top-down rows; widening to 64 bits before
        // negating keeps INT32_MIN from overflowing.
        L.topDown = height < 0;
        L.height = L.topDown ? -int64_t(height) : int64_t(height);
        L.bits = U16(h + 14);
        L.compression = U32(h + 16);
        colorsUsed = U32(h + 32);
    } else {
        return ImageStatus::Fail("BMP header of " + std::to_string(headerSize) + " bytes is not supported");
    }

    switch (L.compression) {
        case kBiRgb: break;
        case kBiBitfields:
        case kBiAlphaBitfields: L.masked = true; break;
        case kBiRle8:
        case kBiRle4: return ImageStatus::Fail("RLE-compressed BMP files are not supported");
        case kBiJpeg:
        case kBiPng: return ImageStatus::Fail("BMP files holding JPEG or PNG data are not supported");
        default: return ImageStatus::Fail("unknown BMP compression " + std::to_string(L.compression));
    }
    if (L.bits != 1 && L.bits != 4 && L.bits != 8 && L.bits != 16 && L.bits != 24 && L.bits != 32)
        return ImageStatus::Fail("BMP with " + std::to_string(L.bits) + " bits per pixel is not supported");
    if (L.masked && L.bits != 16 && L.bits != 32)
        return ImageStatus::Fail("BMP bit fields need 16 or 32 bits per pixel");

    size_t afterHeader = kFileHeaderSize + headerSize;
    if (L.masked) {
        // BI_ALPHABITFIELDS adds an alpha mask to the red, green and blue ones.
        const int count = L.compression == kBiAlphaBitfields ? 4 : 3;
        const uint8_t* m = nullptr;
        // A 40-byte header has no room for masks, so they follow it and move the palette start
        // along by 12 or 16 bytes.
        if (headerSize == 40) {
            if (size < afterHeader + size_t(count) * 4)
                return ImageStatus::Fail("BMP file is too short for its colour masks");
            m = data + afterHeader;
            afterHeader += size_t(count) * 4;
        } else {
            m = h + 40; // the masks are part of the longer headers
        }
        for (int i = 0; i < count; ++i) L.masks[i] = U32(m + 4 * i);
        // Headers of 56 bytes or more carry an alpha mask even under plain BI_BITFIELDS.
        if (headerSize >= 56) L.masks[3] = U32(h + 52);
        if (L.masks[0] == 0 && L.masks[1] == 0 && L.masks[2] == 0)
            return ImageStatus::Fail("BMP colour masks are all zero");
    } else if (L.bits == 16) {
        // Uncompressed 16-bit pixels use fixed masks with the top bit ignored; the alpha mask
        // stays 0, so they decode as opaque.
        L.masked = true; // 5-5-5
        L.masks[0] = 0x7C00;
        L.masks[1] = 0x03E0;
        L.masks[2] = 0x001F;
    }

    // 8 pixels per input byte is the density of 1-bit rows, so a header that claims far more
    // pixels than the file can hold fails before any allocation.
    if (ImageStatus st = CheckImageSize(L.width, L.height, size, 8); !st) return st;

    L.paletteOffset = afterHeader;
    if (L.bits <= 8) {
        const uint32_t full = 1u << L.bits;
        // A colour count of 0, or one above 2^bits, means the full table: 8 bits with colorsUsed 0
        // gives 256 entries.
        L.paletteCount = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
        if (L.paletteOffset + uint64_t(L.paletteCount) * uint64_t(L.paletteEntrySize) > size)
            return ImageStatus::Fail("BMP palette is cut short");
    }

    // Rows are padded to 32 bits: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes.
    L.stride = ((uint64_t(L.width) * uint64_t(L.bits) + 31) / 32) * 4;
    const uint64_t lastRow = (uint64_t(L.width) * uint64_t(L.bits) + 7) / 8;
    // The last row need not carry its padding: 3 rows of that width need 16 * 2 + 15 = 47 bytes.
    const uint64_t needed = L.stride * uint64_t(L.height - 1) + lastRow;
    // An offset that points into the headers is refused, as is one past the end.
    if (L.pixelOffset < kFileHeaderSize + 12 || L.pixelOffset > size)
        return ImageStatus::Fail("BMP pixel offset " + std::to_string(L.pixelOffset) + " lies outside the file");
    if (needed > size - L.pixelOffset)
        return ImageStatus::Fail("BMP pixel data is cut short: " + std::to_string(size - L.pixelOffset) + " bytes of " +
                                 std::to_string(needed));
    return ImageStatus::Ok();
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

ImageStatus ProbeBmp(const uint8_t* data, size_t size, ImageInfo& info) {
    BmpLayout L;
    if (ImageStatus st = ParseLayout(data, size, L); !st) return st;
    info.width = int32_t(L.width);
    info.height = int32_t(L.height);
    return ImageStatus::Ok();
}

ImageStatus DecodeBmp(const uint8_t* data, size_t size, RgbaImage& out) {
    BmpLayout L;
    if (ImageStatus st = ParseLayout(data, size, L); !st) return st;
    const int32_t w = int32_t(L.width), h = int32_t(L.height);
    AllocateImage(out, w, h);

    // Entries are stored blue, green, red and become red, green, blue, opaque; slots past
    // paletteCount stay zero.
    uint8_t palette[256][4] = {};
    for (uint32_t i = 0; i < L.paletteCount; ++i) {
        const uint8_t* e = data + L.paletteOffset + size_t(i) * size_t(L.paletteEntrySize);
        palette[i][0] = e[2];
        palette[i][1] = e[1];
        palette[i][2] = e[0];
        palette[i][3] = 255;
    }
    const MaskChannel red(L.masks[0]), green(L.masks[1]), blue(L.masks[2]), alpha(L.masks[3]);

    // A plain 32-bit BMP whose fourth bytes are all zero means "unused", not
    // "transparent"; any non-zero fourth byte makes them alpha.
    bool fourthIsAlpha = false;
    if (L.bits == 32 && !L.masked) {
        for (int32_t r = 0; r < h && !fourthIsAlpha; ++r) {
            const uint8_t* row = data + L.pixelOffset + size_t(r) * L.stride;
            for (int32_t x = 0; x < w; ++x)
                if (row[size_t(x) * 4 + 3] != 0) {
                    fourthIsAlpha = true;
                    break;
                }
        }
    }

    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = data + L.pixelOffset + size_t(r) * L.stride;
        // Stored row r is picture row r when top-down, otherwise row h - 1 - r.
        uint8_t* dst = out.PixelAt(0, L.topDown ? r : h - 1 - r);
        for (int32_t x = 0; x < w; ++x, dst += 4) {
            switch (L.bits) {
                case 1:
                case 4:
                case 8: {
                    const size_t bit = size_t(x) * size_t(L.bits);
                    // Pixels are packed from the most significant bit. At 4 bits, x = 1 has bit 4
                    // and shift 8 - 4 - 4 = 0, the low nibble; x = 0 shifts by 4 for the high
                    // nibble.
                    const unsigned index = (row[bit / 8] >> (8 - L.bits - bit % 8)) & ((1u << L.bits) - 1);
                    if (index < L.paletteCount) std::memcpy(dst, palette[index], 4);
                    else dst[3] = 255; // an index past the palette shows black
                    break;
                }
                case 16:
                case 32: {
                    if (L.masked) {
                        // 16-bit values are read as little-endian words, so the same MaskChannel
                        // code serves both widths.
                        const uint32_t v = L.bits == 16 ? U16(row + size_t(x) * 2) : U32(row + size_t(x) * 4);
                        dst[0] = red.Get(v, 0);
                        dst[1] = green.Get(v, 0);
                        dst[2] = blue.Get(v, 0);
                        dst[3] = alpha.Get(v, 255);
                    } else {
                        const uint8_t* p = row + size_t(x) * 4;
                        dst[0] = p[2];
                        dst[1] = p[1];
                        dst[2] = p[0];
                        dst[3] = fourthIsAlpha ? p[3] : 255;
                    }
                    break;
                }
                case 24: {
                    const uint8_t* p = row + size_t(x) * 3;
                    dst[0] = p[2];
                    dst[1] = p[1];
                    dst[2] = p[0];
                    dst[3] = 255;
                    break;
                }
            }
        }
    }
    return ImageStatus::Ok();
}

ImageStatus EncodeBmp(const RgbaImage& image, std::vector<uint8_t>& out) {
    bool opaque = true;
    for (size_t i = 3; i < image.pixels.size() && opaque; i += 4) opaque = image.pixels[i] == 255;
    // Alpha is written only when some pixel is not fully opaque; otherwise 24-bit rows save a
    // quarter of the pixel bytes.
    const uint32_t bits = opaque ? 24 : 32;
    const uint64_t stride = ((uint64_t(image.width) * bits + 31) / 32) * 4;
    const uint64_t imageSize = stride * uint64_t(image.height);
    // 54 is the 14-byte file header plus the 40-byte info header, with no palette.
    const uint64_t fileSize = 54 + imageSize;
    // BMP stores the file size in 32 bits.
    if (fileSize > 0xFFFFFFFFu) return ImageStatus::Fail("picture is too large for a BMP file");

    out.clear();
    out.reserve(size_t(fileSize));
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, uint32_t(fileSize));
    // Two reserved 16-bit fields written as one zero word, then the pixel data offset and the info
    // header size.
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, uint32_t(image.width));
    PutLe32(out, uint32_t(image.height)); // positive: bottom-up rows
    // One plane, the bit depth, no compression, then the pixel byte count.
    PutLe16(out, 1);
    PutLe16(out, bits);
    PutLe32(out, kBiRgb);
    PutLe32(out, uint32_t(imageSize));
    PutLe32(out, 2835); // 72 dpi
    PutLe32(out, 2835);
    // No palette: the colours-used and colours-important counts are both 0.
    PutLe32(out, 0);
    PutLe32(out, 0);

    // Resizing with zeros leaves the row padding zeroed, because the loop below writes only the
    // colour bytes.
    out.resize(size_t(fileSize), 0);
    uint8_t* pixels = out.data() + 54;
    for (int32_t y = 0; y < image.height; ++y) {
        // Picture row y goes to stored row height - 1 - y to match the positive height written
        // above.
        uint8_t* row = pixels + size_t(image.height - 1 - y) * size_t(stride);
        const uint8_t* src = image.PixelAt(0, y);
        for (int32_t x = 0; x < image.width; ++x, src += 4) {
            uint8_t* p = row + size_t(x) * (bits / 8);
            p[0] = src[2];
            p[1] = src[1];
            p[2] = src[0];
            if (bits == 32) p[3] = src[3];
        }
    }
    return ImageStatus::Ok();
}

} // namespace tarnel::image_detail

/*
 * Creates DibImages and reads and writes their pixels and palette in BMP byte layout. Create
 * checks the size, allocates padded rows and builds both headers from the stored fields. Colour
 * words from DibColor are stored as blue, green, red, fourth byte in pixels and palette alike, and
 * GetPixel and PaletteEntry turn them back.
 */
#include "engine/images/dib_image.h"

#include <algorithm>
#include <cstring>

namespace tarnel {

namespace {

void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

} // namespace

uint8_t UnpremultiplyChannel(uint8_t channel, uint8_t alpha) {
    if (alpha == 0) return 0;
    if (alpha == 255) return channel;
    // Rounds to nearest: 64 at alpha 128 gives (64·255 + 64) / 128 = 128; a channel above its
    // alpha is clamped to 255.
    return uint8_t(std::min<unsigned>(255, (unsigned(channel) * 255 + alpha / 2) / alpha));
}

bool DibImage::Create(int32_t width, int32_t height, int bitsPerPixel) {
    *this = DibImage{};
    if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
    // Row bytes rounded up to a multiple of 4, in 64 bits so the product cannot overflow before
    // the check: width 3 at 24 bits needs 9 bytes, stored in 12.
    const uint64_t stride = ((uint64_t(width) * uint64_t(bitsPerPixel) / 8) + 3) & ~uint64_t(3);
    const uint64_t size = stride * uint64_t(height);
    // The cap also keeps stride and size within the uint32_t fields.
    if (size > kMaxImageSize) return false;
    width_ = width;
    height_ = height;
    bits_ = bitsPerPixel;
    paletteCount_ = bitsPerPixel == 8 ? kPaletteEntries : 0;
    stride_ = uint32_t(stride);
    imageSize_ = uint32_t(size);
    pixels_.assign(size_t(size), 0xFF);
    palette_.fill(0xFF);
    BuildHeaders();
    return true;
}

void DibImage::BuildHeaders() {
    // For 8 bits the pixels follow the 1024-byte palette.
    const uint32_t pixelOffset = 54 + (bits_ < 16 ? 4u << bits_ : 0u);
    uint8_t* f = fileHeader_.data();
    f[0] = 'B';
    f[1] = 'M';
    PutLe32(f + 2, pixelOffset + imageSize_);
    PutLe32(f + 6, 0);
    PutLe32(f + 10, pixelOffset);

    uint8_t* h = infoHeader_.data();
    PutLe32(h + 0, 40);
    PutLe32(h + 4, uint32_t(width_));
    PutLe32(h + 8, uint32_t(height_)); // positive: rows bottom-up
    PutLe16(h + 12, 1);
    PutLe16(h + 14, uint32_t(bits_));
    PutLe32(h + 16, 0);
    PutLe32(h + 20, imageSize_);
    std::memset(h + 24, 0, 16);
}

void DibImage::SetPixel(int32_t x, int32_t y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows are stored bottom-up, so y = 0 lands in the last stored row.
    uint8_t* p = pixels_.data() + size_t(height_ - y - 1) * stride_ + size_t(x) * size_t(bits_ / 8);
    switch (bits_) {
        case 8:
            if ((color & 0xFF) < uint32_t(paletteCount_)) p[0] = uint8_t(color & 0xFF);
            break;
        case 24:
        case 32:
            // The word's blue byte is stored first, giving the blue, green, red order BMP expects.
            p[0] = uint8_t(color >> 16);
            p[1] = uint8_t(color >> 8);
            p[2] = uint8_t(color);
            if (bits_ == 32) p[3] = uint8_t(color >> 24);
            break;
    }
}

uint32_t DibImage::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = Row(y) + size_t(x) * size_t(bits_ / 8);
    switch (bits_) {
        case 8: return p[0];
        case 24: return DibColor(p[2], p[1], p[0]);
        case 32: return DibColor(p[2], p[1], p[0], p[3]);
    }
    return 0;
}

void DibImage::SetPaletteEntry(int index, uint32_t color) {
    if (bits_ != 8 || index < 0 || index >= paletteCount_) return;
    uint8_t* e = palette_.data() + size_t(index) * 4;
    e[0] = uint8_t(color >> 16);
    e[1] = uint8_t(color >> 8);
    e[2] = uint8_t(color);
    e[3] = uint8_t(color >> 24);
}

uint32_t DibImage::PaletteEntry(int index) const {
    // Any of the 256 entries can be read, whatever the depth.
    if (index < 0 || index >= kPaletteEntries) return 0;
    const uint8_t* e = palette_.data() + size_t(index) * 4;
    return DibColor(e[2], e[1], e[0], e[3]);
}

} // namespace tarnel

#pragma once
// Small pictures made in code for the image kit's tests: BMP files from a
// writer of their own, PNG, JPEG and GIF files straight from libpng, libjpeg
// and giflib.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image_codec.h"

namespace tarnel::test {

using Rgba = std::array<uint8_t, 4>;

// The pixel of a picture as RGBA.
Rgba PixelOf(const RgbaImage& image, int32_t x, int32_t y);
std::string ToString(const Rgba& p);

// A BMP built field by field. Pixel values are raw: palette indices for up
// to 8 bits, the packed 16 or 32-bit word, or 0x00RRGGBB for 24 bits.
struct BmpLayout {
    int32_t width = 3;
    int32_t height = 2;
    int bits = 24;
    uint32_t headerSize = 40; // 12, 40, 108 or 124
    bool topDown = false;
    uint32_t compression = 0; // 0 BI_RGB, 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS
    std::array<uint32_t, 4> masks{};
    std::vector<Rgba> palette; // RGBA; alpha is written as the fourth byte
    uint32_t colorsUsed = 0;
};
std::vector<uint8_t> MakeBmp(const BmpLayout& layout, const std::function<uint32_t(int32_t, int32_t)>& raw);

// A PNG from libpng. sample(x, y, channel) gives each stored sample (for
// palette images the index); channels follow the colour type.
struct PngLayout {
    uint32_t width = 3;
    uint32_t height = 2;
    int colorType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<Rgba> palette;               // PLTE (and tRNS from its alphas) for palette images
    bool paletteAlpha = false;               // write tRNS for the palette
    std::vector<uint16_t> transparentColour; // tRNS colour key for grey (1 value) or RGB (3)
};
std::vector<uint8_t> MakePng(const PngLayout& layout, const std::function<uint16_t(uint32_t, uint32_t, int)>& sample);

// A JPEG from libjpeg of the given RGB pixels (grey uses the red channel).
struct JpegLayout {
    uint32_t width = 16;
    uint32_t height = 16;
    int quality = 95;
    bool grey = false;
    bool progressive = false;
    bool cmyk = false; // the pixel's four channels are written as C, M, Y, K
};
std::vector<uint8_t> MakeJpeg(const JpegLayout& layout, const std::function<Rgba(uint32_t, uint32_t)>& pixel);

// A GIF from giflib: one frame of palette indices placed on a screen.
struct GifLayout {
    int screenWidth = 4;
    int screenHeight = 3;
    int left = 0, top = 0;
    int width = 4, height = 3;
    bool interlaced = false;
    int transparent = -1;
    bool localColours = false;
    std::vector<Rgba> palette; // a power of two entries, 2..256
};
std::vector<uint8_t> MakeGif(const GifLayout& layout, const std::function<uint8_t(int, int)>& index);

// A smooth test pattern.
Rgba Gradient(uint32_t x, uint32_t y);

// A palette of n distinct colours.
std::vector<Rgba> TestPalette(int n);

// Recomputes the CRC of the PNG chunk whose type starts at typeOffset.
void FixPngChunkCrc(std::vector<uint8_t>& png, size_t typeOffset);

} // namespace tarnel::test

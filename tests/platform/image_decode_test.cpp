// Decoding of small pictures made in code, one table per format.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "platform/image_codec.h"

namespace tarnel::test {
namespace {

// Expands an n-bit value to 8 bits the way the formats mean it (max -> 255).
uint8_t Scale(uint32_t v, int bits) {
    // Rounds to nearest. For 5 bits max is 31, so 31 -> (7905 + 15) / 31 = 255 and 16 -> (4080 +
    // 15) / 31 = 132.
    const uint32_t max = (1u << bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}

// Compares each channel within tolerance and reports only the first five bad pixels, one failure
// each. The size checks are ASSERTs, so a wrong size ends the comparison before any pixel is read.
void ExpectPixels(const RgbaImage& image, int32_t w, int32_t h, const std::function<Rgba(int32_t, int32_t)>& want,
                  int tolerance = 0) {
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.pixels.size(), size_t(w) * size_t(h) * 4);
    int bad = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Rgba got = PixelOf(image, x, y), exp = want(x, y);
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(got[size_t(c)]) - int(exp[size_t(c)])) > tolerance) {
                    if (++bad <= 5)
                        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << ToString(got) << ", want "
                                      << ToString(exp);
                    // One report per pixel: the first channel out of range is enough.
                    break;
                }
        }
}

// ---- BMP ----

struct BmpCase {
    // raw gives the value MakeBmp stores for each pixel, either a palette index or a packed
    // colour; want gives the expected decoded pixel.
    const char* name;
    BmpLayout layout;
    std::function<uint32_t(int32_t, int32_t)> raw;
    std::function<Rgba(int32_t, int32_t)> want;
};

// A 13-pixel row needs padding at every depth below 32: at 24 bits it is 39 bytes padded to 40.
BmpLayout Bmp(int bits, int32_t width = 13, int32_t height = 3) {
    BmpLayout s;
    s.bits = bits;
    s.width = width;
    s.height = height;
    return s;
}

// Packs red x*19, green y*70 and blue x + y*40. Within 13 x 3 the largest are 228, 140 and 92, so
// the packed fields never overlap.
uint32_t Rgb24(int32_t x, int32_t y) { return uint32_t(x * 19) << 16 | uint32_t(y * 70) << 8 | uint32_t(x + y * 40); }
Rgba Rgb24Pixel(int32_t x, int32_t y) { return {uint8_t(x * 19), uint8_t(y * 70), uint8_t(x + y * 40), 255}; }

std::vector<BmpCase> BmpCases() {
    std::vector<BmpCase> cases;
    // Palettes of 2, 16, 200 and 256 entries; the 200-entry one leaves the 8-bit table short of
    // full.
    const auto pal2 = TestPalette(2), pal16 = TestPalette(16), pal200 = TestPalette(200), pal256 = TestPalette(256);
    {
        BmpLayout s = Bmp(1);
        s.palette = pal2;
        cases.push_back({"1bit", s, [](int32_t x, int32_t y) { return uint32_t((x + y) & 1); },
                         [pal2](int32_t x, int32_t y) { return pal2[size_t((x + y) & 1)]; }});
    }
    {
        BmpLayout s = Bmp(4);
        s.palette = pal16;
        cases.push_back({"4bit", s, [](int32_t x, int32_t y) { return uint32_t((x + 2 * y) % 16); },
                         [pal16](int32_t x, int32_t y) { return pal16[size_t((x + 2 * y) % 16)]; }});
    }
    {
        BmpLayout s = Bmp(8);
        s.palette = pal200;
        // colorsUsed 200 means only 200 entries are stored, so the table length comes from this
        // field, not from 1 << 8.
        s.colorsUsed = 200;
        auto raw = [](int32_t x, int32_t y) { return uint32_t((x * 7 + y * 3) % 200); };
        cases.push_back({"8bit_colours_used", s, raw, [=](int32_t x, int32_t y) { return pal200[raw(x, y)]; }});
        // The same pixels stored top row first must give the same expected picture.
        s.topDown = true;
        cases.push_back({"8bit_top_down", s, raw, [=](int32_t x, int32_t y) { return pal200[raw(x, y)]; }});
    }
    {
        // An index past a short palette shows black rather than reading on.
        BmpLayout s = Bmp(8, 4, 1);
        s.palette = TestPalette(2);
        s.colorsUsed = 2;
        const auto pal = s.palette;
        // x * 60 gives indices 0, 60, 120 and 180; only 0 is inside the two stored entries.
        cases.push_back({"8bit_index_past_palette", s, [](int32_t x, int32_t) { return uint32_t(x * 60); },
                         [pal](int32_t x, int32_t) {
                             return x == 0 ? pal[0] : Rgba{0, 0, 0, 255};
                         }});
    }
    {
        BmpLayout s = Bmp(8);
        // headerSize 12 selects the core header, whose palette entries are three bytes instead of
        // four.
        s.headerSize = 12;
        s.palette = pal256;
        auto raw = [](int32_t x, int32_t y) { return uint32_t((x * 17 + y * 5) % 256); };
        cases.push_back({"8bit_core_header", s, raw, [=](int32_t x, int32_t y) { return pal256[raw(x, y)]; }});
    }
    {
        // Without bitfields, 16 bits means 5-5-5: red in bits 10 to 14, green in 5 to 9, blue in 0
        // to 4, and the top bit unused.
        auto raw = [](int32_t x, int32_t y) {
            return uint32_t(x % 32) << 10 | uint32_t((y * 15) % 32) << 5 | uint32_t((x + y * 9) % 32);
        };
        cases.push_back({"16bit_555", Bmp(16), raw, [](int32_t x, int32_t y) {
                             return Rgba{Scale(uint32_t(x % 32), 5), Scale(uint32_t((y * 15) % 32), 5),
                                         Scale(uint32_t((x + y * 9) % 32), 5), 255};
                         }});
        // 31 is full intensity, not 248.
        cases.push_back({"16bit_555_white", Bmp(16, 2, 1), [](int32_t, int32_t) { return 0x7FFFu; },
                         [](int32_t, int32_t) {
                             return Rgba{255, 255, 255, 255};
                         }});
    }
    {
        BmpLayout s = Bmp(16);
        s.compression = 3;
        // These masks give 5-6-5, so green is scaled from 6 bits: 63 -> 255.
        s.masks = {0xF800, 0x07E0, 0x001F, 0};
        auto raw = [](int32_t x, int32_t y) {
            return uint32_t(x * 2 % 32) << 11 | uint32_t((y * 21 + x) % 64) << 5 | uint32_t((x * 3 + y) % 32);
        };
        cases.push_back({"16bit_565_bitfields", s, raw, [](int32_t x, int32_t y) {
                             return Rgba{Scale(uint32_t(x * 2 % 32), 5), Scale(uint32_t((y * 21 + x) % 64), 6),
                                         Scale(uint32_t((x * 3 + y) % 32), 5), 255};
                         }});
    }
    {
        // The 24-bit picture under the core, default and 124-byte headers must give identical
        // pixels each time.
        cases.push_back({"24bit", Bmp(24), Rgb24, Rgb24Pixel});
        BmpLayout s = Bmp(24);
        s.topDown = true;
        cases.push_back({"24bit_top_down", s, Rgb24, Rgb24Pixel});
        s = Bmp(24);
        s.headerSize = 12;
        cases.push_back({"24bit_core_header", s, Rgb24, Rgb24Pixel});
        s = Bmp(24);
        s.headerSize = 124;
        cases.push_back({"24bit_v5_header", s, Rgb24, Rgb24Pixel});
    }
    {
        // The fourth byte all zero means unused: the picture is opaque.
        cases.push_back({"32bit_fourth_byte_unused", Bmp(32), Rgb24, Rgb24Pixel});
        // Alpha x * 20 sits in the top byte. Column 0 is 0, but the others are not, so the fourth
        // byte counts as alpha and column 0 stays fully transparent rather than being forced
        // opaque.
        auto raw = [](int32_t x, int32_t y) { return uint32_t(x * 20) << 24 | Rgb24(x, y); };
        cases.push_back({"32bit_fourth_byte_alpha", Bmp(32), raw, [](int32_t x, int32_t y) {
                             Rgba p = Rgb24Pixel(x, y);
                             p[3] = uint8_t(x * 20);
                             return p;
                         }});
    }
    {
        BmpLayout s = Bmp(32);
        s.headerSize = 108;
        s.compression = 3;
        // Unlike Rgb24, red is in the lowest byte and alpha in the top, so only following the
        // masks gives the expected colours.
        s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        auto raw = [](int32_t x, int32_t y) {
            return uint32_t(x * 10) | uint32_t(y * 80) << 8 | uint32_t(x + 100) << 16 | uint32_t(255 - x * 9) << 24;
        };
        auto want = [](int32_t x, int32_t y) {
            // 255 - x*9 falls to 147 at x = 12, so alpha varies along every row.
            return Rgba{uint8_t(x * 10), uint8_t(y * 80), uint8_t(x + 100), uint8_t(255 - x * 9)};
        };
        cases.push_back({"32bit_bitfields_v4_alpha", s, raw, want});
        s.headerSize = 40;
        // Compression 6 with the 40-byte header carries the alpha mask after the header and must
        // give the same pixels as the 108-byte form.
        s.compression = 6;
        cases.push_back({"32bit_alpha_bitfields", s, raw, want});
        s.compression = 3; // three masks after the header: no alpha
        cases.push_back({"32bit_bitfields_no_alpha", s, raw, [want](int32_t x, int32_t y) {
                             Rgba p = want(x, y);
                             p[3] = 255;
                             return p;
                         }});
    }
    return cases;
}

TEST(ImageDecodeBmp, EveryLayoutDecodesToItsPixels) {
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        // Decoded with the type given, then probed with Unknown, so ProbeImage must detect BMP
        // itself and report the layout's size.
        const std::vector<uint8_t> file = MakeBmp(c.layout, c.raw);
        RgbaImage image;
        const ImageStatus st = DecodeImage(file, ImageType::Bmp, image);
        ASSERT_TRUE(st.ok) << st.error;
        ExpectPixels(image, c.layout.width, c.layout.height, c.want);
        ImageInfo info;
        ASSERT_TRUE(ProbeImage(file.data(), file.size(), ImageType::Unknown, info).ok);
        EXPECT_EQ(info.type, ImageType::Bmp);
        EXPECT_EQ(info.width, c.layout.width);
        EXPECT_EQ(info.height, c.layout.height);
    }
}

// Each compression or depth the decoder does not handle must fail with its own message fragment
// and leave the image empty.
TEST(ImageDecodeBmp, RefusesWhatItDoesNotRead) {
    struct Case {
        const char* name;
        uint32_t compression;
        int bits;
        const char* message;
    };
    const Case cases[] = {
        {"rle8", 1, 8, "RLE"},
        {"rle4", 2, 4, "RLE"},
        {"embedded_jpeg", 4, 24, "JPEG or PNG"},
        {"bitfields_on_24_bits", 3, 24, "16 or 32"},
        {"unknown_compression", 9, 24, "compression"},
        {"2_bits", 0, 2, "bits per pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout s = Bmp(c.bits, 4, 2);
        s.compression = c.compression;
        s.masks = {0xF800, 0x07E0, 0x001F, 0};
        // Depths up to 8 get a full palette of 1 << bits entries, and the masks serve the
        // bitfields case.
        if (c.bits <= 8) s.palette = TestPalette(1 << c.bits);
        const std::vector<uint8_t> file = MakeBmp(s, [](int32_t, int32_t) { return 0u; });
        RgbaImage image;
        const ImageStatus st = DecodeImage(file, ImageType::Bmp, image);
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.error.find(c.message), std::string::npos) << st.error;
        EXPECT_TRUE(image.Empty());
    }
}

// ---- PNG ----

struct PngCase {
    const char* name;
    PngLayout layout;
    // sample gives the stored value of channel c at pixel (x, y).
    std::function<uint16_t(uint32_t, uint32_t, int)> sample;
    std::function<Rgba(int32_t, int32_t)> want;
};

// 9 x 7 is odd both ways, so at 1 bit a row takes 2 bytes with 7 bits spare.
PngLayout Png(int colorType, int bitDepth, bool interlaced = false) {
    PngLayout s;
    s.width = 9;
    s.height = 7;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    s.interlaced = interlaced;
    return s;
}

std::vector<PngCase> PngCases() {
    std::vector<PngCase> cases;
    // Values wrap at max + 1, so every level appears, and the expected grey is Scale of the stored
    // value. At 2 bits, 3 -> 255 and 1 -> (255 + 1) / 3 = 85.
    for (int bits : {1, 2, 4, 8}) {
        const uint32_t max = (1u << bits) - 1;
        auto sample = [max](uint32_t x, uint32_t y, int) { return uint16_t((x + y * 3) % (max + 1)); };
        cases.push_back({bits == 1   ? "grey1"
                         : bits == 2 ? "grey2"
                         : bits == 4 ? "grey4"
                                     : "grey8",
                         Png(PNG_COLOR_TYPE_GRAY, bits), sample, [=](int32_t x, int32_t y) {
                             const uint8_t g = Scale(sample(uint32_t(x), uint32_t(y), 0), bits);
                             return Rgba{g, g, g, 255};
                         }});
    }
    // 16-bit samples that are multiples of 257 map exactly to 8 bits.
    cases.push_back({"grey16", Png(PNG_COLOR_TYPE_GRAY, 16),
                     [](uint32_t x, uint32_t y, int) { return uint16_t((x * 20 + y) * 257); },
                     [](int32_t x, int32_t y) {
                         const uint8_t g = uint8_t(x * 20 + y);
                         return Rgba{g, g, g, 255};
                     }});
    {
        PngLayout s = Png(PNG_COLOR_TYPE_GRAY, 8);
        // Grey 40 is the transparent key, so pixels where x + y is 4 get alpha 0 and all others
        // 255.
        s.transparentColour = {40};
        auto sample = [](uint32_t x, uint32_t y, int) { return uint16_t((x + y) * 10); };
        cases.push_back({"grey8_colour_key", s, sample, [=](int32_t x, int32_t y) {
                             const uint8_t g = uint8_t((x + y) * 10);
                             return Rgba{g, g, g, uint8_t(g == 40 ? 0 : 255)};
                         }});
    }
    cases.push_back({"grey_alpha8", Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8),
                     [](uint32_t x, uint32_t y, int c) { return uint16_t(c == 0 ? x * 25 : y * 40); },
                     [](int32_t x, int32_t y) {
                         const uint8_t g = uint8_t(x * 25);
                         return Rgba{g, g, g, uint8_t(y * 40)};
                     }});
    cases.push_back({"grey_alpha16", Png(PNG_COLOR_TYPE_GRAY_ALPHA, 16),
                     [](uint32_t x, uint32_t y, int c) { return uint16_t((c == 0 ? x * 25 : y * 40) * 257); },
                     [](int32_t x, int32_t y) {
                         const uint8_t g = uint8_t(x * 25);
                         return Rgba{g, g, g, uint8_t(y * 40)};
                     }});
    // Red x*28, green y*36 and blue x*y peak at 224, 216 and 48 within 9 x 7, all inside a byte.
    auto rgb = [](uint32_t x, uint32_t y, int c) { return uint16_t(c == 0 ? x * 28 : c == 1 ? y * 36 : x * y); };
    auto rgbPixel = [](int32_t x, int32_t y) { return Rgba{uint8_t(x * 28), uint8_t(y * 36), uint8_t(x * y), 255}; };
    cases.push_back({"rgb8", Png(PNG_COLOR_TYPE_RGB, 8), rgb, rgbPixel});
    cases.push_back({"rgb16", Png(PNG_COLOR_TYPE_RGB, 16),
                     [rgb](uint32_t x, uint32_t y, int c) { return uint16_t(rgb(x, y, c) * 257); }, rgbPixel});
    {
        PngLayout s = Png(PNG_COLOR_TYPE_RGB, 8);
        // The key matches one pixel only: red 56 needs x = 2, green 72 needs y = 2, and blue 2 * 2
        // = 4 agrees.
        s.transparentColour = {56, 72, 4};
        cases.push_back({"rgb8_colour_key", s, rgb, [rgbPixel](int32_t x, int32_t y) {
                             Rgba p = rgbPixel(x, y);
                             if (x == 2 && y == 2) p[3] = 0;
                             return p;
                         }});
    }
    // Alpha 255 - x*y*4 bottoms out at x = 8, y = 6 with 255 - 192 = 63, so it never goes below
    // zero.
    auto rgba = [rgb](uint32_t x, uint32_t y, int c) { return c == 3 ? uint16_t(255 - x * y * 4) : rgb(x, y, c); };
    auto rgbaPixel = [rgbPixel](int32_t x, int32_t y) {
        Rgba p = rgbPixel(x, y);
        p[3] = uint8_t(255 - x * y * 4);
        return p;
    };
    cases.push_back({"rgba8", Png(PNG_COLOR_TYPE_RGB_ALPHA, 8), rgba, rgbaPixel});
    cases.push_back({"rgba16", Png(PNG_COLOR_TYPE_RGB_ALPHA, 16),
                     [rgba](uint32_t x, uint32_t y, int c) { return uint16_t(rgba(x, y, c) * 257); }, rgbaPixel});
    // The same RGBA picture, interlaced, must decode to identical pixels.
    cases.push_back({"rgba8_interlaced", Png(PNG_COLOR_TYPE_RGB_ALPHA, 8, true), rgba, rgbaPixel});
    {
        PngLayout s = Png(PNG_COLOR_TYPE_PALETTE, 8);
        s.palette = TestPalette(60);
        const auto pal = s.palette;
        // Indices run only to 59, so an 8-bit picture reads a 60-entry palette.
        auto sample = [](uint32_t x, uint32_t y, int) { return uint16_t((x * 5 + y * 7) % 60); };
        auto want = [=](int32_t x, int32_t y) { return pal[sample(uint32_t(x), uint32_t(y), 0)]; };
        cases.push_back({"palette8", s, sample, want});
        s.interlaced = true;
        cases.push_back({"palette8_interlaced", s, sample, want});
    }
    {
        PngLayout s = Png(PNG_COLOR_TYPE_PALETTE, 4);
        s.palette = TestPalette(16);
        // Entry i gets alpha i * 17, from 0 up to 255 at entry 15, and with paletteAlpha set the
        // expected pixels keep these alphas.
        for (size_t i = 0; i < s.palette.size(); ++i) s.palette[i][3] = uint8_t(i * 17);
        s.paletteAlpha = true;
        const auto pal = s.palette;
        auto sample = [](uint32_t x, uint32_t y, int) { return uint16_t((x + y * 4) % 16); };
        cases.push_back({"palette4_with_alpha", s, sample,
                         [=](int32_t x, int32_t y) { return pal[sample(uint32_t(x), uint32_t(y), 0)]; }});
    }
    return cases;
}

TEST(ImageDecodePng, EveryColourTypeAndDepthDecodesToItsPixels) {
    for (const PngCase& c : PngCases()) {
        SCOPED_TRACE(c.name);
        // Tolerance is left at 0, so every PNG case must match exactly.
        const std::vector<uint8_t> file = MakePng(c.layout, c.sample);
        RgbaImage image;
        const ImageStatus st = DecodeImage(file, ImageType::Png, image);
        ASSERT_TRUE(st.ok) << st.error;
        ExpectPixels(image, int32_t(c.layout.width), int32_t(c.layout.height), c.want);
    }
}

// ---- GIF ----

struct GifCase {
    // index gives each frame pixel's colour index. width and height are the expected picture size:
    // the screen's, or larger when the frame does not fit inside it.
    const char* name;
    GifLayout layout;
    std::function<uint8_t(int, int)> index;
    std::function<Rgba(int32_t, int32_t)> want;
    int32_t width, height;
};

std::vector<GifCase> GifCases() {
    std::vector<GifCase> cases;
    // Builds a layout whose screen equals the frame, with a palette of colours entries.
    auto make = [](int w, int h, int colours) {
        GifLayout s;
        s.screenWidth = s.width = w;
        s.screenHeight = s.height = h;
        s.palette = TestPalette(colours);
        return s;
    };
    {
        GifLayout s = make(5, 4, 4);
        const auto pal = s.palette;
        auto index = [](int x, int y) { return uint8_t((x + y) % 4); };
        cases.push_back({"four_colours", s, index, [=](int32_t x, int32_t y) { return pal[index(x, y)]; }, 5, 4});
        // The palette moves into the frame's own table, and the pixels must not change.
        s.localColours = true;
        cases.push_back({"local_colour_table", s, index, [=](int32_t x, int32_t y) { return pal[index(x, y)]; }, 5, 4});
        s.localColours = false;
        // Pixels of index 2 keep their palette RGB but take alpha 0.
        s.transparent = 2;
        cases.push_back({"transparent_index", s, index,
                         [=](int32_t x, int32_t y) {
                             Rgba p = pal[index(x, y)];
                             if (index(x, y) == 2) p[3] = 0;
                             return p;
                         },
                         5, 4});
    }
    {
        // Enough rows for every interlace pass to land somewhere different.
        GifLayout s = make(7, 19, 16);
        // With 19 rows the passes take rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, 18, then the
        // odd rows.
        s.interlaced = true;
        s.transparent = 5;
        const auto pal = s.palette;
        auto index = [](int x, int y) { return uint8_t((x + y * 3) % 16); };
        cases.push_back({"interlaced_transparent", s, index,
                         [=](int32_t x, int32_t y) {
                             Rgba p = pal[index(x, y)];
                             if (index(x, y) == 5) p[3] = 0;
                             return p;
                         },
                         7, 19});
    }
    {
        GifLayout s = make(16, 16, 256);
        const auto pal = s.palette;
        // x + y*16 runs from 0 to 255, so each entry of the 256-colour table is used exactly once.
        auto index = [](int x, int y) { return uint8_t(x + y * 16); };
        cases.push_back({"256_colours", s, index, [=](int32_t x, int32_t y) { return pal[index(x, y)]; }, 16, 16});
    }
    {
        // A frame inside a larger screen: the rest is transparent black.
        GifLayout s = make(3, 2, 4);
        s.screenWidth = 8;
        s.screenHeight = 6;
        // The 3 x 2 frame at left 2, top 1 covers x 2 to 4 and y 1 to 2 of the 8 x 6 screen;
        // index(x - 2, y - 1) maps picture coordinates back into the frame.
        s.left = 2;
        s.top = 1;
        const auto pal = s.palette;
        auto index = [](int x, int y) { return uint8_t(x + y); };
        cases.push_back({"frame_inside_screen", s, index,
                         [=](int32_t x, int32_t y) {
                             if (x < 2 || x >= 5 || y < 1 || y >= 3) return Rgba{0, 0, 0, 0};
                             return pal[index(x - 2, y - 1)];
                         },
                         8, 6});
        // A screen smaller than the frame grows to hold it.
        s.screenWidth = 1;
        s.screenHeight = 1;
        // The result is 5 x 3, left 2 plus width 3 and top 1 plus height 2. The strip left of and
        // above the frame stays transparent black.
        cases.push_back({"screen_smaller_than_frame", s, index,
                         [=](int32_t x, int32_t y) {
                             if (x < 2 || y < 1) return Rgba{0, 0, 0, 0};
                             return pal[index(x - 2, y - 1)];
                         },
                         5, 3});
    }
    return cases;
}

TEST(ImageDecodeGif, FirstFrameDecodesOntoItsScreen) {
    for (const GifCase& c : GifCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = MakeGif(c.layout, c.index);
        RgbaImage image;
        const ImageStatus st = DecodeImage(file, ImageType::Gif, image);
        ASSERT_TRUE(st.ok) << st.error;
        // ProbeImage must also report the picture size, the grown screen rather than the frame, as
        // in the 5 x 3 case.
        ExpectPixels(image, c.width, c.height, c.want);
        ImageInfo info;
        ASSERT_TRUE(ProbeImage(file.data(), file.size(), ImageType::Gif, info).ok);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
}

// ---- JPEG ----

struct JpegCase {
    const char* name;
    JpegLayout layout;
    // source is the colour MakeJpeg encodes, want the expected decoded pixel, and tolerance the
    // per-channel error allowed for lossy coding.
    std::function<Rgba(uint32_t, uint32_t)> source;
    std::function<Rgba(int32_t, int32_t)> want;
    int tolerance;
};

std::vector<JpegCase> JpegCases() {
    auto gradient = [](int32_t x, int32_t y) { return Gradient(uint32_t(x), uint32_t(y)); };
    auto greyOf = [](uint32_t x, uint32_t y) {
        const uint8_t g = uint8_t(x * 6 + y * 4);
        return Rgba{g, g, g, 255};
    };
    // Four flat quadrants in Adobe's inverted CMYK (255 = no ink).
    auto cmykSource = [](uint32_t x, uint32_t y) {
        // q picks a quadrant split at 8 each way: 0 top left, 1 top right, 2 bottom left, 3 bottom
        // right.
        const int q = (x >= 8) + 2 * (y >= 8);
        static const Rgba inks[4] = {{255, 0, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 0}};
        return inks[q];
    };
    auto cmykWant = [](int32_t x, int32_t y) {
        const int q = (x >= 8) + 2 * (y >= 8);
        // These match each stored value times the fourth over 255. The first quadrant gives 255 *
        // 255 / 255 = 255 red with 0 green and blue; the last has a fourth value of 0 and comes
        // out black.
        static const Rgba rgb[4] = {{255, 0, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
        return rgb[q];
    };
    JpegLayout base;
    JpegLayout odd = base;
    // 17 x 9 fills no 8 x 8 block evenly, so partial blocks at the right and bottom edges are
    // decoded.
    odd.width = 17;
    odd.height = 9;
    JpegLayout grey = base;
    grey.grey = true;
    JpegLayout progressive = base;
    progressive.progressive = true;
    JpegLayout cmyk = base;
    cmyk.cmyk = true;
    // The grey case allows an error of 6 per channel, every other case 12.
    return {
        {"baseline", base, Gradient, gradient, 12},
        {"partial_blocks", odd, Gradient, gradient, 12},
        {"grey", grey, greyOf, [greyOf](int32_t x, int32_t y) { return greyOf(uint32_t(x), uint32_t(y)); }, 6},
        {"progressive", progressive, Gradient, gradient, 12},
        {"cmyk_adobe", cmyk, cmykSource, cmykWant, 12},
    };
}

TEST(ImageDecodeJpeg, DecodesCloseToWhatWasEncoded) {
    for (const JpegCase& c : JpegCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = MakeJpeg(c.layout, c.source);
        RgbaImage image;
        const ImageStatus st = DecodeImage(file, ImageType::Jpeg, image);
        ASSERT_TRUE(st.ok) << st.error;
        ExpectPixels(image, int32_t(c.layout.width), int32_t(c.layout.height), c.want, c.tolerance);
        ImageInfo info;
        // Probed with the type given, ProbeImage must report the layout's size.
        ASSERT_TRUE(ProbeImage(file.data(), file.size(), ImageType::Jpeg, info).ok);
        EXPECT_EQ(info.width, int32_t(c.layout.width));
        EXPECT_EQ(info.height, int32_t(c.layout.height));
    }
}

} // namespace
} // namespace tarnel::test

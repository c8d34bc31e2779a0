/*
 * Builds small image files in memory for the image tests and checks nothing about decoding itself.
 * BMP bytes are assembled field by field from a BmpLayout. PNG, JPEG and GIF bytes come from the
 * real encoders, each of which writes into a std::vector through a callback or memory destination.
 * Each Make function asks a caller-supplied function for every pixel or sample, packs it at the
 * layout's depth and returns the finished file. FixPngChunkCrc lets a test edit a PNG chunk and
 * then make its checksum valid again.
 */
#include "image_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace tarnel::test {

namespace {

// Little-endian writers: the low byte goes first, as BMP fields need.
void Le16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Le32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}

// Samples per pixel for a PNG colour type; grey and palette fall to the default of 1.
int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// libpng write callback: the io pointer is the output vector given to png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Plain locals only: libpng jumps back here on an error.
bool WritePng(const PngLayout& layout, std::vector<std::vector<uint8_t>>& rows, std::vector<uint8_t>& out) {
    // The buffers are plain arrays so nothing needing destruction is skipped by a longjmp.
    // pointers holds at most 4096 rows, which is why MakePng rejects taller layouts before calling
    // here.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's errors longjmp back here; the structs are freed and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    png_byte alphas[256];
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        // PLTE and tRNS are filled from the same Rgba entries: the first three bytes give the
        // colour and the fourth gives the alpha.
        for (size_t i = 0; i < layout.palette.size(); ++i) {
            plte[i] = {layout.palette[i][0], layout.palette[i][1], layout.palette[i][2]};
            alphas[i] = layout.palette[i][3];
        }
        png_set_PLTE(png, info, plte, int(layout.palette.size()));
        if (layout.paletteAlpha) png_set_tRNS(png, info, alphas, int(layout.palette.size()), nullptr);
    }
    // A one-value key is a grey key and a three-value key is an RGB key; any other size writes no
    // colour-key tRNS.
    png_color_16 key{};
    if (layout.transparentColour.size() == 1) {
        key.gray = layout.transparentColour[0];
        png_set_tRNS(png, info, nullptr, 0, &key);
    } else if (layout.transparentColour.size() == 3) {
        key.red = layout.transparentColour[0];
        key.green = layout.transparentColour[1];
        key.blue = layout.transparentColour[2];
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // rows must hold height rows, each already packed to the layout's row size by MakePng.
    png_bytep pointers[4096];
    for (uint32_t y = 0; y < layout.height; ++y) pointers[y] = rows[y].data();
    png_write_image(png, pointers);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// giflib output callback; returning n reports that every byte was taken.
int AppendGif(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

// Copies the four bytes at PixelAt, read in RGBA order.
Rgba PixelOf(const RgbaImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.PixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Formats as "(r,g,b,a)"; four values of at most three digits each fit in buf.
std::string ToString(const Rgba& p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%u,%u,%u,%u)", p[0], p[1], p[2], p[3]);
    return buf;
}

// The file is the 14-byte file header, the info header, the optional masks, the palette and then
// padded rows. pixelOffset is computed first and checked against the bytes actually written.
std::vector<uint8_t> MakeBmp(const BmpLayout& s, const std::function<uint32_t(int32_t, int32_t)>& raw) {
    const bool core = s.headerSize == 12;
    // Only a 40-byte header carries BI_BITFIELDS (3) or BI_ALPHABITFIELDS (6) masks after it,
    // three or four words. Larger headers hold the masks inside themselves.
    const bool maskAfterHeader = s.headerSize == 40 && (s.compression == 3 || s.compression == 6);
    const size_t maskBytes = maskAfterHeader ? (s.compression == 6 ? 16 : 12) : 0;
    const size_t entry = core ? 3 : 4;
    // For example, a 40-byte header with compression 3 and no palette gives 14 + 40 + 12 = 66.
    const uint32_t pixelOffset = uint32_t(14 + s.headerSize + maskBytes + s.palette.size() * entry);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
    const uint32_t stride = ((uint32_t(s.width) * uint32_t(s.bits) + 31) / 32) * 4;
    const uint32_t imageSize = stride * uint32_t(s.height);

    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    Le32(o, pixelOffset + imageSize);
    Le32(o, 0);
    Le32(o, pixelOffset);
    if (core) {
        // The 12-byte core header has 16-bit width and height fields.
        Le32(o, 12);
        Le16(o, uint32_t(s.width));
        Le16(o, uint32_t(s.height));
        Le16(o, 1);
        Le16(o, uint32_t(s.bits));
    } else {
        const size_t start = o.size();
        Le32(o, s.headerSize);
        Le32(o, uint32_t(s.width));
        // A negative height marks rows stored top row first.
        Le32(o, uint32_t(s.topDown ? -s.height : s.height));
        Le16(o, 1);
        Le16(o, uint32_t(s.bits));
        Le32(o, s.compression);
        Le32(o, imageSize);
        // Horizontal and vertical resolution fields.
        Le32(o, 2835);
        Le32(o, 2835);
        Le32(o, s.colorsUsed);
        // The fields written so far total exactly 40 bytes. Masks follow for 108 or 124-byte
        // headers, and the resize zero-fills the rest up to headerSize.
        Le32(o, 0);
        if (s.headerSize > 40) {
            for (uint32_t m : s.masks) Le32(o, m);
        }
        o.resize(start + s.headerSize, 0);
    }
    if (maskAfterHeader)
        for (size_t i = 0; i < maskBytes / 4; ++i) Le32(o, s.masks[i]);
    // Palette entries are stored as B, G, R, plus a fourth byte except in core files.
    for (const Rgba& c : s.palette) {
        o.push_back(c[2]);
        o.push_back(c[1]);
        o.push_back(c[0]);
        if (!core) o.push_back(c[3]);
    }
    // Catches a layout whose header, mask or palette sizes disagree with the computed offset.
    if (o.size() != pixelOffset) throw std::logic_error("BMP fixture layout");
    for (int32_t r = 0; r < s.height; ++r) {
        // File row r is image row y; bottom-up files start with the last row.
        const int32_t y = s.topDown ? r : s.height - 1 - r;
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t v = raw(x, y);
            switch (s.bits) {
                case 1:
                case 4:
                case 8: {
                    const size_t bit = size_t(x) * size_t(s.bits);
                    // Sub-byte pixels are packed from the high bit down. At 4 bits, x = 0 shifts
                    // by 4 into the high nibble and x = 1 shifts by 0 into the low nibble.
                    row[bit / 8] |= uint8_t(v << (8 - s.bits - bit % 8));
                    break;
                }
                case 16:
                    row[size_t(x) * 2] = uint8_t(v);
                    row[size_t(x) * 2 + 1] = uint8_t(v >> 8);
                    break;
                case 24:
                    // The low byte goes first, so 0x00RRGGBB lands as B, G, R.
                    row[size_t(x) * 3] = uint8_t(v);
                    row[size_t(x) * 3 + 1] = uint8_t(v >> 8);
                    row[size_t(x) * 3 + 2] = uint8_t(v >> 16);
                    break;
                case 32:
                    for (int i = 0; i < 4; ++i) row[size_t(x) * 4 + size_t(i)] = uint8_t(v >> (8 * i));
                    break;
            }
        }
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

// Samples are packed into rows here and then handed to WritePng.
std::vector<uint8_t> MakePng(const PngLayout& layout, const std::function<uint16_t(uint32_t, uint32_t, int)>& sample) {
    const int channels = Channels(layout.colorType);
    // For example, 3 RGB pixels at depth 8 give 9 bytes, and 3 palette pixels at depth 2 give (6 +
    // 7) / 8 = 1 byte.
    const size_t rowBytes = (size_t(layout.width) * size_t(channels) * size_t(layout.bitDepth) + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(layout.height, std::vector<uint8_t>(rowBytes, 0));
    for (uint32_t y = 0; y < layout.height; ++y)
        for (uint32_t x = 0; x < layout.width; ++x)
            for (int c = 0; c < channels; ++c) {
                const uint16_t v = sample(x, y, c);
                const size_t index = size_t(x) * size_t(channels) + size_t(c);
                if (layout.bitDepth == 16) {
                    // 16-bit samples are big-endian, as PNG stores them.
                    rows[y][index * 2] = uint8_t(v >> 8);
                    rows[y][index * 2 + 1] = uint8_t(v);
                } else if (layout.bitDepth == 8) {
                    rows[y][index] = uint8_t(v);
                } else {
                    const size_t bit = index * size_t(layout.bitDepth);
                    // Depths below 8 pack several samples per byte, high bits first, as in
                    // MakeBmp.
                    rows[y][bit / 8] |= uint8_t(v << (8 - layout.bitDepth - bit % 8));
                }
            }
    std::vector<uint8_t> out;
    // The height check keeps WritePng within its 4096-entry row pointer array.
    if (layout.height > 4096 || !WritePng(layout, rows, out))
        throw std::runtime_error("libpng could not write the fixture");
    return out;
}

// libjpeg writes into a buffer it allocates through jpeg_mem_dest; the bytes are copied out and
// the buffer is freed after the compressor is destroyed.
std::vector<uint8_t> MakeJpeg(const JpegLayout& layout, const std::function<Rgba(uint32_t, uint32_t)>& pixel) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = layout.width;
    cinfo.image_height = layout.height;
    // grey takes precedence over cmyk.
    cinfo.input_components = layout.grey ? 1 : layout.cmyk ? 4 : 3;
    cinfo.in_color_space = layout.grey ? JCS_GRAYSCALE : layout.cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const int comps = cinfo.input_components;
    std::vector<uint8_t> row(size_t(layout.width) * size_t(comps));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (uint32_t x = 0; x < layout.width; ++x) {
            // Only the first comps channels of each pixel are used, so grey takes red and RGB
            // drops alpha.
            const Rgba p = pixel(x, cinfo.next_scanline);
            for (int c = 0; c < comps; ++c) row[size_t(x) * size_t(comps) + size_t(c)] = p[size_t(c)];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> MakeGif(const GifLayout& layout, const std::function<uint8_t(int, int)>& index) {
    std::vector<uint8_t> out;
    int error = 0;
    // UserData becomes &out, which AppendGif appends to.
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    if (!gif) throw std::runtime_error("giflib could not start the fixture");
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours;
    for (const Rgba& c : layout.palette) colours.push_back({c[0], c[1], c[2]});
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // With localColours the map goes on the image descriptor rather than the screen; the colour
    // resolution is 8 and the background index is 0.
    bool ok = map && EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0,
                                       layout.localColours ? nullptr : map) == GIF_OK;
    // A transparent index needs a graphics control extension written before the image descriptor.
    if (ok && layout.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = layout.transparent;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK;
    }
    // Once ok is false, the later put calls are skipped by short-circuit.
    ok = ok && EGifPutImageDesc(gif, layout.left, layout.top, layout.width, layout.height, layout.interlaced,
                                layout.localColours ? map : nullptr) == GIF_OK;
    std::vector<int> order;
    if (layout.interlaced) {
        // Interlaced GIF rows go out in four passes. With a height of 3 the order is 0, 2, 1.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < layout.height; y += step[p]) order.push_back(y);
    } else {
        for (int y = 0; y < layout.height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(size_t(layout.width));
    for (int y : order) {
        for (int x = 0; x < layout.width; ++x) line[size_t(x)] = index(x, y);
        ok = ok && EGifPutLine(gif, line.data(), layout.width) == GIF_OK;
    }
    // The close comes before && ok so that the file is always closed, even after an earlier
    // failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("giflib could not write the fixture");
    return out;
}

// For example, (2, 3) gives (16, 24, 20, 255); the channels wrap past 255 through the uint8_t
// casts.
Rgba Gradient(uint32_t x, uint32_t y) { return {uint8_t(x * 8), uint8_t(y * 8), uint8_t((x + y) * 4), 255}; }

std::vector<Rgba> TestPalette(int n) {
    std::vector<Rgba> p;
    for (int i = 0; i < n; ++i) p.push_back({uint8_t(i * 37 + 11), uint8_t(i * 91 + 7), uint8_t(255 - i * 13), 255});
    return p;
}

// A chunk is a 4-byte big-endian length, a 4-byte type, the data and a CRC over type plus data.
// typeOffset points at the type, and the CRC is written just after the data.
void FixPngChunkCrc(std::vector<uint8_t>& png, size_t typeOffset) {
    const uint32_t length = uint32_t(png[typeOffset - 4]) << 24 | uint32_t(png[typeOffset - 3]) << 16 |
                            uint32_t(png[typeOffset - 2]) << 8 | png[typeOffset - 1];
    const uLong crc = crc32(0, png.data() + typeOffset, uInt(4 + length));
    const size_t at = typeOffset + 4 + length;
    png[at] = uint8_t(crc >> 24);
    png[at + 1] = uint8_t(crc >> 16);
    png[at + 2] = uint8_t(crc >> 8);
    png[at + 3] = uint8_t(crc);
}

} // namespace tarnel::test

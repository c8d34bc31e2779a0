/*
 * Builds inputs for the image tests and decodes their outputs without the engine's own readers.
 * Tag records are written with BitWriter, wrapped into a one-frame movie by BuildMovie and loaded
 * back through LoadDocumentFrom. Pictures come from a gradient pattern: PNG and GIF are encoded
 * here, and other types go through the engine's EncodeImage. SplitJpeg cuts a JPEG into a tables
 * stream and an image stream. libjpeg, libpng's simplified reader and a small BMP parser check
 * what the engine produced; encoders signal failure with empty bytes, readers with an ok flag left
 * false.
 */
#include "image_test_support.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "engine/core/byte_source.h"
#include "engine/core/tag_record.h"
#include "engine/core/bit_writer.h"

namespace tarnel::test {

// compressBound gives the worst-case size, so one call at level 6 is enough. The buffer is then
// shrunk to the real length, and any error yields empty bytes.
Bytes Zlib(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), raw.size(), 6) != Z_OK) return {};
    out.resize(size);
    return out;
}

// The record's fields in order: id, format, width, height, a colour-table size only for format 3,
// then the zlib-compressed pixel data.
RawRecord LosslessRecord(uint16_t code, uint16_t id, uint8_t format, uint16_t width, uint16_t height,
                         uint8_t tableSizeMinusOne, const Bytes& inflated) {
    BitWriter w;
    w.UI16(id);
    w.UI8(format);
    w.UI16(width);
    w.UI16(height);
    if (format == 3) w.UI8(tableSizeMinusOne);
    w.Bytes(Zlib(inflated));
    return {code, w.Take()};
}

RawRecord JpegRecord(uint16_t code, uint16_t id, const Bytes& jpeg) {
    BitWriter w;
    w.UI16(id);
    w.Bytes(jpeg);
    return {code, w.Take()};
}

RawRecord Jpeg3Record(uint16_t id, const Bytes& jpeg, const Bytes& alpha) {
    BitWriter w;
    w.UI16(id);
    // The JPEG length, which tells where the alpha starts. The alpha is written as given, so
    // callers pass it already compressed.
    w.UI32(static_cast<uint32_t>(jpeg.size()));
    w.Bytes(jpeg);
    w.Bytes(alpha);
    return {tag::DefineBitsJPEG3, w.Take()};
}

std::unique_ptr<MovieDocument> LoadBytes(const Bytes& movie) {
    auto doc = CreateDocument("built.swf", SourceKind::Swf);
    MemorySource src(movie.data(), movie.size());
    // A failed load gives nullptr, so tests can ASSERT_TRUE on the pointer.
    if (!LoadDocumentFrom(*doc, src)) return nullptr;
    return doc;
}

std::unique_ptr<MovieDocument> LoadBuilt(const std::vector<RawRecord>& records, int32_t frameW, int32_t frameH) {
    MovieLayout layout;
    // Frame sizes come in pixels and become twips (× 20). ShowFrame and End are appended so the
    // given records form one complete frame.
    layout.frameSize = {0, frameW * 20, 0, frameH * 20};
    std::vector<RawRecord> all = records;
    all.push_back({tag::ShowFrame, {}});
    all.push_back({tag::End, {}});
    return LoadBytes(BuildMovie(layout, all));
}

// A gradient: red runs 0 to 255 across, green 0 to 255 down, blue is their mean and alpha is
// opaque. max(1, n - 1) keeps a side of 1 pixel from dividing by zero; width 30 gives red 255 at x
// = 29.
RgbaImage Pattern(int32_t width, int32_t height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = img.PixelAt(x, y);
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((p[0] + p[1]) / 2);
            p[3] = 255;
        }
    return img;
}

namespace {

void PngWrite(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

Bytes EncodePng(const RgbaImage& image) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps here on any error; the structs are freed and empty bytes returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, nullptr);
    png_set_IHDR(png, info, uint32_t(image.width), uint32_t(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // const_cast only because png_write_row takes a non-const row pointer.
    for (int32_t y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.PixelAt(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// 216 web colours; each pixel takes the nearest.
Bytes EncodeGif(const RgbaImage& image) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
        // Index i maps to the levels (i / 36, i / 6 % 6, i % 6) × 51, so 215 → (255, 255, 255).
        // Entries 216 to 255 are black.
        const int c = i < 216 ? i : 0;
        map->Colors[i] = GifColorType{GifByteType(c / 36 * 51), GifByteType(c / 6 % 6 * 51), GifByteType(c % 6 * 51)};
    }
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(image.width));
    for (int32_t y = 0; ok && y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.PixelAt(x, y);
            // (v + 25) / 51 rounds a channel to the nearest of the six levels, so 128 → 3 → 153.
            // The index combines the three levels as r·36 + g·6 + b.
            line[size_t(x)] = GifPixelType((p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 + (p[2] + 25) / 51);
        }
        ok = EGifPutLine(gif, line.data(), image.width) == GIF_OK;
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return ok ? out : Bytes{};
}

} // namespace

// PNG and GIF use the encoders above, and every other type goes through the engine's EncodeImage.
Bytes EncodeAs(const RgbaImage& image, ImageType type) {
    switch (type) {
        case ImageType::Png: return EncodePng(image);
        case ImageType::Gif: return EncodeGif(image);
        default: {
            Bytes out;
            if (!EncodeImage(image, type, out)) return {};
            return out;
        }
    }
}

// Walks the segments after the SOI. Each segment is an FF marker plus a 2-byte big-endian length
// that counts itself. DQT (DB) and DHT (C4) go to the tables and all others to the image. At SOS
// (DA), the rest of the file, EOI included, is copied to the image. The walk stops on a non-FF
// byte or when fewer than four bytes are left; only the tables get an EOI appended.
void SplitJpeg(const Bytes& jpeg, Bytes& tables, Bytes& image) {
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const uint8_t marker = jpeg[i + 1];
        const size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker == 0xDA) {
            image.insert(image.end(), jpeg.begin() + long(i), jpeg.end());
            break;
        }
        Bytes& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + 2 + len));
        i += 2 + len;
    }
    tables.push_back(0xFF);
    tables.push_back(0xD9);
}

namespace {

// mgr comes first, so the error pointer libjpeg hands back can be cast to the whole struct to
// reach the jump buffer.
struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// error_exit must not return; this jumps back to the setjmp in RunLibjpeg.
[[noreturn]] void JpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Plain locals only between setjmp and the library calls.
bool RunLibjpeg(const Bytes& data, jpeg_decompress_struct& cinfo, JpegErr& err, std::vector<uint8_t>& row) {
    // A nonzero return means JpegFail jumped here after a libjpeg error.
    if (setjmp(err.jump)) return false;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    // Every scanline is decoded into the same row, so broken scan data fails too, not only a bad
    // header.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

JpegSize DecodeWithLibjpeg(const Bytes& jpeg) {
    JpegSize out;
    jpeg_decompress_struct cinfo{};
    JpegErr err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    jpeg_create_decompress(&cinfo);
    std::vector<uint8_t> row;
    out.ok = RunLibjpeg(jpeg, cinfo, err, row);
    if (out.ok) {
        out.width = int(cinfo.image_width);
        out.height = int(cinfo.image_height);
    } else {
        char msg[JMSG_LENGTH_MAX];
        (*err.mgr.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), msg);
        out.error = msg;
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

PngPixels ReadPngRgba(const Bytes& png) {
    PngPixels out;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return out;
    out.paletteEntries = int(img.colormap_entries);
    // The colour type is read before the output format is forced to RGBA, and it is reported with
    // PNG's numbers: 3 palette, 6 with alpha, 2 plain RGB.
    out.colorType = (img.format & PNG_FORMAT_FLAG_COLORMAP) ? 3 : (img.format & PNG_FORMAT_FLAG_ALPHA) ? 6 : 2;
    img.format = PNG_FORMAT_RGBA;
    out.image.width = int32_t(img.width);
    out.image.height = int32_t(img.height);
    out.image.pixels.resize(PNG_IMAGE_SIZE(img));
    out.ok = png_image_finish_read(&img, nullptr, out.image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return out;
}

namespace {
uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
} // namespace

// Reads the 14-byte file header and the 40-byte info header. Rows are padded to 4 bytes, so 5
// pixels at 24 bits are 15 bytes in a 16-byte stride. Rows are stored bottom first, so row y is
// read from height - 1 - y and returned top first, without padding. Non-positive sizes, an offset
// outside the file or too few pixel bytes leave ok false.
BmpPixels ReadBmp(const Bytes& bmp) {
    BmpPixels out;
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return out;
    out.fileSize = Le32(bmp, 2);
    out.pixelOffset = Le32(bmp, 10);
    out.width = int32_t(Le32(bmp, 18));
    out.height = int32_t(Le32(bmp, 22));
    out.bits = bmp[28] | bmp[29] << 8;
    if (out.width <= 0 || out.height <= 0 || out.pixelOffset < 54 || out.pixelOffset > bmp.size()) return out;
    out.palette.assign(bmp.begin() + 54, bmp.begin() + out.pixelOffset);
    out.stride = (uint32_t(out.width) * uint32_t(out.bits) / 8 + 3) & ~3u;
    const size_t rowBytes = size_t(out.width) * size_t(out.bits) / 8;
    if (bmp.size() - out.pixelOffset < size_t(out.stride) * size_t(out.height)) return out;
    for (int32_t y = 0; y < out.height; ++y) {
        const size_t at = out.pixelOffset + size_t(out.height - 1 - y) * out.stride;
        out.rows.emplace_back(bmp.begin() + long(at), bmp.begin() + long(at + rowBytes));
    }
    out.ok = true;
    return out;
}

} // namespace tarnel::test

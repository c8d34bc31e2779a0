// libpng reports errors through our error function, which jumps back to
// WriteRows; that function holds only plain locals, so the jump skips no
// destructor.
#include "engine/images/dib_png_writer.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

#include "engine/images/output_folders.h"

namespace tarnel {

namespace {

struct PngSink {
    std::jmp_buf jump;
    std::FILE* file = nullptr;              // either a file
    std::vector<uint8_t>* memory = nullptr; // or memory
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngSink*>(png_get_error_ptr(png))->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep data, size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->memory) {
        sink->memory->insert(sink->memory->end(), data, data + n);
        return;
    }
    if (std::fwrite(data, 1, n, sink->file) != n) png_error(png, "write failed");
}

void FlushBytes(png_structp png) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->file) std::fflush(sink->file);
}

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() {
        if (png) png_destroy_write_struct(&png, &info);
    }
};

// Header, palette and rows, top row first; rowBuffer holds one converted
// row of 24 and 32-bit images. Plain locals only.
bool WriteRows(PngWriter& w, PngSink& sink, const DibImage& image, uint8_t* rowBuffer) {
    if (setjmp(sink.jump)) return false;
    png_set_write_fn(w.png, &sink, WriteBytes, FlushBytes);
    const int bits = image.BitsPerPixel();
    const int colorType = bits == 8    ? PNG_COLOR_TYPE_PALETTE
                          : bits == 24 ? PNG_COLOR_TYPE_RGB
                                       : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(w.png, w.info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const bool unpremultiply = image.PremultipliedAlpha();
    if (bits == 8) {
        png_color palette[DibImage::kPaletteEntries];
        for (int i = 0; i < DibImage::kPaletteEntries; ++i) {
            const uint8_t* e = image.Palette().data() + i * 4; // blue, green, red, fourth
            const uint8_t a = unpremultiply ? e[3] : 255;
            palette[i].red = UnpremultiplyChannel(e[2], a);
            palette[i].green = UnpremultiplyChannel(e[1], a);
            palette[i].blue = UnpremultiplyChannel(e[0], a);
        }
        png_set_PLTE(w.png, w.info, palette, DibImage::kPaletteEntries);
    }
    // One fixed filter and a fast deflate level: libpng's default tries every
    // filter on every row at level 6, which made PNG export ~30x slower than
    // BMP for files only a little smaller.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, bits == 8 ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_set_compression_level(w.png, 2);
    png_write_info(w.png, w.info);
    for (int32_t y = 0; y < image.Height(); ++y) {
        const uint8_t* src = image.Row(y);
        if (bits == 8) {
            png_write_row(w.png, src);
            continue;
        }
        uint8_t* dst = rowBuffer;
        const int step = bits / 8;
        for (int32_t x = 0; x < image.Width(); ++x, src += step) {
            const uint8_t a = bits == 32 ? src[3] : 255;
            const uint8_t ua = unpremultiply ? a : 255;
            *dst++ = UnpremultiplyChannel(src[2], ua);
            *dst++ = UnpremultiplyChannel(src[1], ua);
            *dst++ = UnpremultiplyChannel(src[0], ua);
            if (bits == 32) *dst++ = a;
        }
        png_write_row(w.png, rowBuffer);
    }
    png_write_end(w.png, w.info);
    return true;
}

bool Encode(const DibImage& image, PngSink& sink) {
    if (image.Empty()) return false;
    PngWriter w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    std::vector<uint8_t> rowBuffer(size_t(image.Width()) * 4);
    return WriteRows(w, sink, image, rowBuffer.data());
}

} // namespace

bool EncodeDibPng(const DibImage& image, std::vector<uint8_t>& out) {
    out.clear();
    PngSink sink;
    sink.memory = &out;
    if (Encode(image, sink)) return true;
    out.clear();
    return false;
}

bool WriteDibPng(const DibImage& image, const std::string& path) {
    if (image.Empty()) return false;
    CreateMissingFolders(path);
    PngSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) return false;
    const bool ok = Encode(image, sink);
    const bool closed = std::fclose(sink.file) == 0;
    return ok && closed;
}

} // namespace tarnel

// PNG half of the image kit (decoding), on libpng.
// libpng reports errors through our error function, which jumps back to the
// function that started the library call; those functions hold only plain
// locals, so the jump skips no destructor.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "platform/image_formats.h"

namespace tarnel::image_detail {

namespace {

// Deflate never expands more than about 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;

// Shared by the error callback and whichever function armed the jump: libpng hands it back through
// png_get_error_ptr, so the callback can store its text and jump to the setjmp armed most
// recently.
struct PngErrors {
    std::jmp_buf jump;
    char message[256];
};

// Copies the library's text, or "unknown error", into the buffer (cut to 255 characters) and jumps
// back, so control never returns to libpng after an error.
[[noreturn]] void OnPngError(png_structp png, png_const_charp msg) {
    auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", msg ? msg : "unknown error");
    std::longjmp(e->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

struct MemoryInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// A request for more bytes than remain raises a libpng error instead of returning short data, so
// pos never passes size. With size 100, pos 90 and n 16 the read fails with "file is cut short".
void ReadFromMemory(png_structp png, png_bytep dst, size_t n) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (n > in->size - in->pos) png_error(png, "file is cut short");
    std::memcpy(dst, in->data + in->pos, n);
    in->pos += n;
}

// Owns the read and info structs. The destructor frees whichever of them were created; a null info
// is passed as nullptr.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrors errors{};
    MemoryInput input;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;

    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Reads the chunks up to the image data. Plain locals only.
bool StartReader(Reader& r, const uint8_t* data, size_t size) {
    // Preset so that a null return from either create call, which runs before any jump is armed,
    // still reports a readable reason.
    std::snprintf(r.errors.message, sizeof r.errors.message, "out of memory");
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.errors, OnPngError, OnPngWarning);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    // Armed only once both structs exist; any error in the calls below lands here and makes the
    // function return false.
    if (setjmp(r.errors.jump)) return false;
    // With these limits, libpng rejects a header whose width or height exceeds kMaxImageDimension
    // while it reads IHDR.
    png_set_user_limits(r.png, kMaxImageDimension, kMaxImageDimension);
    r.input = MemoryInput{data, size, 0};
    png_set_read_fn(r.png, &r.input, ReadFromMemory);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.bitDepth, &r.colorType, &r.interlace, nullptr, nullptr);
    return true;
}

// Runs the common limits with no per-byte ratio, then bounds the inflated data: each row is its
// packed samples plus one filter byte. Width 1000, RGB, 8 bits gives 3000 bytes a row; 1000 rows
// need 3,001,000 bytes, while a 2000-byte file allows only 2064 * 1032 = 2,130,048, so it fails.
ImageStatus CheckReaderSize(const Reader& r, size_t size) {
    if (ImageStatus st = CheckImageSize(r.width, r.height, size, 0); !st) return st;
    // Palette and grey images keep one channel.
    int channels = 1;
    switch (r.colorType) {
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: break;
    }
    const uint64_t rowBytes = (uint64_t(r.width) * uint64_t(channels) * uint64_t(r.bitDepth) + 7) / 8;
    const uint64_t raw = uint64_t(r.height) * (rowBytes + 1);
    // The 64 added to size lets very small files declare a little more than a strict ratio would.
    if (raw > (uint64_t(size) + 64) * kMaxInflateRatio)
        return ImageStatus::Fail("PNG declares " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                                 " pixels, more than its " + std::to_string(size) + " bytes can hold");
    return ImageStatus::Ok();
}

// Asks libpng for 8-bit RGBA rows whatever the file holds. Plain locals only.
bool SetRgbaOutput(Reader& r, size_t& rowBytes) {
    // Each branch leaves four 8-bit channels. Palette and low-depth grey are expanded, tRNS
    // becomes alpha, 16-bit samples are scaled down, and grey is copied into RGB. Filler alpha 255
    // is added only when neither an alpha channel nor tRNS gives one.
    if (setjmp(r.errors.jump)) return false;
    if (r.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (r.colorType == PNG_COLOR_TYPE_GRAY && r.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
    if (r.bitDepth == 16) png_set_scale_16(r.png);
    if (r.colorType == PNG_COLOR_TYPE_GRAY || r.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
    if (!(r.colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image merge interlace passes into whole rows.
    png_set_interlace_handling(r.png);
    // Applies the transforms, so the row size read next describes the output rather than the file.
    png_read_update_info(r.png, r.info);
    rowBytes = png_get_rowbytes(r.png, r.info);
    return true;
}

// Reads the image and the chunks after it. Plain locals only.
bool ReadRows(Reader& r, png_bytepp rows) {
    if (setjmp(r.errors.jump)) return false;
    png_read_image(r.png, rows);
    // Reads the chunks after the image data, so damage there still fails the decode. A null info
    // means those chunks are not kept.
    png_read_end(r.png, nullptr);
    return true;
}

ImageStatus PngFailure(const Reader& r) {
    return ImageStatus::Fail(std::string("PNG decoding failed: ") + r.errors.message);
}

} // namespace

// Parses only the chunks before the image data, decodes no pixels and leaves info.type as it was.
ImageStatus ProbePng(const uint8_t* data, size_t size, ImageInfo& info) {
    Reader r;
    if (!StartReader(r, data, size)) return PngFailure(r);
    if (ImageStatus st = CheckReaderSize(r, size); !st) return st;
    info.width = int32_t(r.width);
    info.height = int32_t(r.height);
    return ImageStatus::Ok();
}

ImageStatus DecodePng(const uint8_t* data, size_t size, RgbaImage& out) {
    Reader r;
    if (!StartReader(r, data, size)) return PngFailure(r);
    if (ImageStatus st = CheckReaderSize(r, size); !st) return st;
    size_t rowBytes = 0;
    if (!SetRgbaOutput(r, rowBytes)) return PngFailure(r);
    // Guards the rows below: each is handed to libpng as exactly 4 * width bytes of out.
    if (rowBytes != size_t(r.width) * 4) return ImageStatus::Fail("PNG decoding failed: unexpected row layout");
    AllocateImage(out, int32_t(r.width), int32_t(r.height));
    // The row pointers point into out's buffer, so libpng writes the pixels in place, top row
    // first.
    std::vector<png_bytep> rows(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = out.PixelAt(0, int32_t(y));
    if (!ReadRows(r, rows.data())) return PngFailure(r);
    return ImageStatus::Ok();
}

} // namespace tarnel::image_detail

namespace tarnel::image_detail {
namespace {

struct MemoryOutput {
    std::vector<uint8_t>* bytes = nullptr;
};

// Appends each block straight to the caller's vector, so a failed encode leaves partial bytes
// there.
void WriteToMemory(png_structp png, png_bytep src, size_t n) {
    auto* out = static_cast<MemoryOutput*>(png_get_io_ptr(png));
    out->bytes->insert(out->bytes->end(), src, src + n);
}

// Output goes to memory, so a flush has nothing to do.
void FlushNothing(png_structp) {}

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrors errors{};
    MemoryOutput output;

    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// Reads every fourth byte starting at index 3, the alpha bytes. An image with no pixels counts as
// opaque.
bool Opaque(const RgbaImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return false;
    return true;
}

// Every library call that may jump back stays in this function; plain locals only.
bool WriteRows(Writer& w, const RgbaImage& image, bool rgb, uint8_t* rowBuffer) {
    // The RGB path packs each row into rowBuffer without alpha: pixel 2 reads source bytes 8..10
    // and writes rowBuffer bytes 6..8. RGBA rows go to libpng as stored.
    if (setjmp(w.errors.jump)) return false;
    png_set_write_fn(w.png, &w.output, WriteToMemory, FlushNothing);
    png_set_IHDR(w.png, w.info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.PixelAt(0, y);
        if (!rgb) {
            png_write_row(w.png, const_cast<png_bytep>(src));
            continue;
        }
        for (int32_t x = 0; x < image.width; ++x) {
            rowBuffer[x * 3] = src[x * 4];
            rowBuffer[x * 3 + 1] = src[x * 4 + 1];
            rowBuffer[x * 3 + 2] = src[x * 4 + 2];
        }
        png_write_row(w.png, rowBuffer);
    }
    // Writes the closing chunk. Without it the output ends before IEND.
    png_write_end(w.png, w.info);
    return true;
}

} // namespace

ImageStatus EncodePng(const RgbaImage& image, std::vector<uint8_t>& out) {
    Writer w;
    w.output.bytes = &out;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.errors, OnPngError, OnPngWarning);
    if (!w.png) return ImageStatus::Fail("PNG: cannot start the encoder");
    w.info = png_create_info_struct(w.png);
    if (!w.info) return ImageStatus::Fail("PNG: cannot start the encoder");
    // Opaque pictures need no alpha channel.
    const bool rgb = Opaque(image);
    // The buffer is needed only for RGB rows and stays empty for RGBA.
    std::vector<uint8_t> rowBuffer(rgb ? size_t(image.width) * 3 : 0);
    if (!WriteRows(w, image, rgb, rowBuffer.data())) {
        // Drops the partial bytes WriteToMemory already appended.
        out.clear();
        return ImageStatus::Fail(std::string("PNG: ") + w.errors.message);
    }
    return ImageStatus::Ok();
}

} // namespace tarnel::image_detail

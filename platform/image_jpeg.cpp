// JPEG half of the image kit, on libjpeg-turbo.
// libjpeg reports fatal errors by calling error_exit, which here jumps back
// to the function that started the library call. Those functions hold only
// plain locals, so the jump skips no destructor; the C++ objects (the pixel
// buffer, the cleanup guards) live in their callers.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image_formats.h"

namespace tarnel::image_detail {

namespace {

// Huffman-coded JPEG spends at least one bit on every 8x8 block of every
// component, so no byte describes more than 512 pixels; arithmetic coding
// has no such floor.
constexpr uint64_t kHuffmanPixelsPerByte = 1024;
// Progressive files with absurd scan counts only burn time.
constexpr int kMaxScans = 1000;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailJump(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void OnErrorExit(j_common_ptr cinfo) { FailJump(cinfo); }

// Warnings are ignored except a premature end: a cut-off file is an error,
// not a picture padded with grey.
void OnEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) FailJump(cinfo);
    cinfo->err->num_warnings++;
}

void OnOutputMessage(j_common_ptr) {}

void InstallErrors(JpegErrors& e) {
    jpeg_std_error(&e.mgr);
    e.mgr.error_exit = OnErrorExit;
    e.mgr.emit_message = OnEmitMessage;
    e.mgr.output_message = OnOutputMessage;
    e.message[0] = '\0';
}

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(e->message, sizeof e->message, "JPEG has more than %d scans", kMaxScans);
        std::longjmp(e->jump, 1);
    }
}

struct Decoder {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    bool created = false;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Reads the header and chooses the output layout. Plain locals only.
bool StartDecoder(Decoder& d, const uint8_t* data, size_t size) {
    InstallErrors(d.errors);
    d.cinfo.err = &d.errors.mgr;
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.mem->max_memory_to_use = long(2 * kMaxImageBytes);
    d.progress.progress_monitor = OnProgress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    return true;
}

// Decodes every row into pixels (width * height * 4 bytes). Plain locals only.
bool ReadPixels(Decoder& d, uint8_t* pixels) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.cinfo);
    const JDIMENSION width = d.cinfo.output_width;
    const bool cmyk = d.cinfo.out_color_space == JCS_CMYK;
    // Adobe writes CMYK inverted (0 = full ink); others write it plainly.
    const bool inverted = d.cinfo.saw_Adobe_marker;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        uint8_t* row = pixels + size_t(d.cinfo.output_scanline) * width * 4;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) return false;
        if (cmyk) {
            for (JDIMENSION x = 0; x < width; ++x) {
                uint8_t* p = row + size_t(x) * 4;
                unsigned c = p[0], m = p[1], y = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                p[0] = uint8_t((c * k + 127) / 255);
                p[1] = uint8_t((m * k + 127) / 255);
                p[2] = uint8_t((y * k + 127) / 255);
                p[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

ImageStatus JpegFailure(const Decoder& d) {
    return ImageStatus::Fail(std::string("JPEG decoding failed: ") +
                             (d.errors.message[0] ? d.errors.message : "unknown error"));
}

ImageStatus CheckDecoderSize(const Decoder& d, size_t size) {
    return CheckImageSize(d.cinfo.image_width, d.cinfo.image_height, size,
                          d.cinfo.arith_code ? 0 : kHuffmanPixelsPerByte);
}

struct Encoder {
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    bool created = false;

    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool Compress(Encoder& e, const RgbaImage& image, int quality) {
    InstallErrors(e.errors);
    e.cinfo.err = &e.errors.mgr;
    if (setjmp(e.errors.jump)) return false;
    jpeg_create_compress(&e.cinfo);
    e.created = true;
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.length);
    e.cinfo.image_width = JDIMENSION(image.width);
    e.cinfo.image_height = JDIMENSION(image.height);
    e.cinfo.input_components = 4;
    e.cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(image.PixelAt(0, int32_t(e.cinfo.next_scanline)))};
        jpeg_write_scanlines(&e.cinfo, rows, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

} // namespace

ImageStatus ProbeJpeg(const uint8_t* data, size_t size, ImageInfo& info) {
    Decoder d;
    if (!StartDecoder(d, data, size)) return JpegFailure(d);
    if (ImageStatus st = CheckDecoderSize(d, size); !st) return st;
    info.width = int32_t(d.cinfo.image_width);
    info.height = int32_t(d.cinfo.image_height);
    return ImageStatus::Ok();
}

ImageStatus DecodeJpeg(const uint8_t* data, size_t size, RgbaImage& out) {
    Decoder d;
    if (!StartDecoder(d, data, size)) return JpegFailure(d);
    if (ImageStatus st = CheckDecoderSize(d, size); !st) return st;
    AllocateImage(out, int32_t(d.cinfo.image_width), int32_t(d.cinfo.image_height));
    if (!ReadPixels(d, out.pixels.data())) return JpegFailure(d);
    return ImageStatus::Ok();
}

ImageStatus EncodeJpeg(const RgbaImage& image, int quality, std::vector<uint8_t>& out) {
    Encoder e;
    if (!Compress(e, image, quality))
        return ImageStatus::Fail(std::string("JPEG encoding failed: ") + e.errors.message);
    out.assign(e.buffer, e.buffer + e.length);
    return ImageStatus::Ok();
}

} // namespace tarnel::image_detail

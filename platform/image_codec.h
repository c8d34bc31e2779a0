#pragma once
// The image kit: decodes BMP, GIF, JPEG and PNG pictures from files or memory
// into one pixel layout, resamples them, and encodes them as BMP, JPEG or PNG.
//
// Pixels are RGBA, 8 bits per channel, straight (not premultiplied) alpha,
// rows top row first and tightly packed (4 * width bytes per row).
//
// Every decoder checks the declared size against the input before it
// allocates: a picture must fit kMaxImageDimension on each side and
// kMaxImageBytes of pixels, and must be plausible for the number of input
// bytes. Failures come back as values with a readable message; nothing throws
// and no library error ends the process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnel {

enum class ImageType {
    Unknown = 0, // as a decode argument: find the type from the bytes
    Bmp,
    Gif,
    Jpeg,
    Png,
};

constexpr int32_t kMaxImageDimension = 65535;             // the most a SWF or JPEG side can be
constexpr uint64_t kMaxImageBytes = 256ull * 1024 * 1024; // of RGBA pixels
constexpr int kDefaultJpegQuality = 75;

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes, RGBA, top row first

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* PixelAt(int32_t x, int32_t y) { return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* PixelAt(int32_t x, int32_t y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

// Success, or failure with a message meant for the user.
struct ImageStatus {
    bool ok = true;
    std::string error;

    static ImageStatus Ok() { return {}; }
    static ImageStatus Fail(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

// Type and size read from a picture's header, without decoding its pixels.
struct ImageInfo {
    ImageType type = ImageType::Unknown;
    int32_t width = 0;
    int32_t height = 0;
};

const char* ImageTypeName(ImageType type);

// The type the leading bytes announce (signatures only), or Unknown.
ImageType DetectImageType(const uint8_t* data, size_t size);

// The type named by the text after the last '.' of a path, compared without
// case: "bmp", "gif", "jpg"/"jpeg", "png"; Unknown otherwise.
ImageType ImageTypeFromExtension(std::string_view path);

// Reads type, width and height from the header. The size limits apply.
ImageStatus ProbeImage(const uint8_t* data, size_t size, ImageType type, ImageInfo& info);

// Decodes a picture. With type Unknown the type comes from the bytes; with a
// given type, bytes of another type are an error.
ImageStatus DecodeImage(const uint8_t* data, size_t size, ImageType type, RgbaImage& out);
ImageStatus DecodeImage(const std::vector<uint8_t>& data, ImageType type, RgbaImage& out);
ImageStatus DecodeImageFile(const std::string& path, ImageType type, RgbaImage& out);

// Nearest-pixel resampling to width x height.
ImageStatus ResampleNearest(const RgbaImage& src, int32_t width, int32_t height, RgbaImage& out);

// Encodes as BMP, JPEG or PNG (GIF is an error). BMP: 24-bit bottom-up
// rows when every pixel is opaque, else 32-bit with alpha in the fourth byte.
// JPEG: baseline, 4:2:0, the given quality (1..100), alpha dropped. PNG:
// 8-bit RGB when every pixel is opaque, else RGBA.
ImageStatus EncodeImage(const RgbaImage& image, ImageType type, std::vector<uint8_t>& out,
                        int quality = kDefaultJpegQuality);
ImageStatus SaveImageFile(const RgbaImage& image, const std::string& path, ImageType type,
                          int quality = kDefaultJpegQuality);

} // namespace tarnel

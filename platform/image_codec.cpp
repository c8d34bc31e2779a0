// The image kit's entry points: type detection, size checks, files,
// resampling, and dispatch to the per-format halves.
#include "platform/image_codec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/image_formats.h"

namespace tarnel {

namespace image_detail {

// Refuses empty sizes, sizes over the per-side limit, and sizes needing more than kMaxImageBytes
// of RGBA memory. With a nonzero density it also refuses more pixels than the input could encode:
// 100 bytes at 8 pixels per byte allow (100 + 64) * 8 = 1312 pixels.
ImageStatus CheckImageSize(int64_t width, int64_t height, size_t inputSize, uint64_t pixelsPerInputByte) {
    if (width <= 0 || height <= 0)
        return ImageStatus::Fail("picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
                                 ")");
    if (width > kMaxImageDimension || height > kMaxImageDimension)
        return ImageStatus::Fail("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels is larger than the limit of " + std::to_string(kMaxImageDimension) +
                                 " pixels a side");
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels * 4 > kMaxImageBytes)
        return ImageStatus::Fail("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels needs more memory than the limit of " + std::to_string(kMaxImageBytes >> 20) +
                                 " MB");
    // A little slack covers tiny pictures whose headers dominate the input.
    if (pixelsPerInputByte != 0 && pixels > (uint64_t(inputSize) + 64) * pixelsPerInputByte)
        return ImageStatus::Fail("picture declares " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels, more than its " + std::to_string(inputSize) + " bytes can hold");
    return ImageStatus::Ok();
}

// Fills with zeros, so pixels a decoder never writes come out transparent black.
void AllocateImage(RgbaImage& out, int32_t width, int32_t height) {
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height) * 4, 0);
}

} // namespace image_detail

using namespace image_detail;

namespace {

// Pictures read from files are held whole; anything larger than the biggest
// picture we would decode plus generous room for headers is refused.
constexpr uint64_t kMaxPictureFileBytes = kMaxImageBytes + (16u << 20);

// Measures the file with fseek and ftell, then reads it in one piece; the Closer deleter closes
// the stream on every return path.
ImageStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "rb"));
    if (!f) return ImageStatus::Fail("cannot open picture file \"" + path + "\": " + std::strerror(errno));
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return ImageStatus::Fail("cannot read picture file \"" + path + "\"");
    const long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return ImageStatus::Fail("cannot read picture file \"" + path + "\"");
    // Checked before resizing, so an oversized file is refused without allocating it.
    if (uint64_t(size) > kMaxPictureFileBytes) return ImageStatus::Fail("picture file \"" + path + "\" is too large");
    out.resize(size_t(size));
    // An empty file skips fread and succeeds with an empty buffer; ResolveType then reports the
    // empty data.
    if (size > 0 && std::fread(out.data(), 1, out.size(), f.get()) != out.size())
        return ImageStatus::Fail("short read of picture file \"" + path + "\"");
    return ImageStatus::Ok();
}

// Resolves Unknown from the bytes and refuses bytes of another type.
ImageStatus ResolveType(const uint8_t* data, size_t size, ImageType& type) {
    // A named type must match the signature found in the bytes, so type Png with a BMP file fails
    // with "picture is not a PNG file". An Unknown type is replaced through the reference with the
    // detected one.
    if (!data || size == 0) return ImageStatus::Fail("picture data is empty");
    const ImageType found = DetectImageType(data, size);
    if (type == ImageType::Unknown) {
        if (found == ImageType::Unknown) return ImageStatus::Fail("picture is not BMP, GIF, JPEG or PNG");
        type = found;
        return ImageStatus::Ok();
    }
    if (found != type) return ImageStatus::Fail(std::string("picture is not a ") + ImageTypeName(type) + " file");
    return ImageStatus::Ok();
}

// Folds only A-Z, so the comparison does not depend on locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

} // namespace

const char* ImageTypeName(ImageType type) {
    switch (type) {
        case ImageType::Bmp: return "BMP";
        case ImageType::Gif: return "GIF";
        case ImageType::Jpeg: return "JPEG";
        case ImageType::Png: return "PNG";
        case ImageType::Unknown: break;
    }
    return "unknown";
}

// Matches fixed leading signatures: PNG's eight bytes, JPEG's FF D8 FF, GIF87a or GIF89a, and
// BMP's two-letter "BM", which is tested last.
ImageType DetectImageType(const uint8_t* data, size_t size) {
    if (!data) return ImageType::Unknown;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageType::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageType::Jpeg;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return ImageType::Gif;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageType::Bmp;
    return ImageType::Unknown;
}

ImageType ImageTypeFromExtension(std::string_view path) {
    // The last dot decides: "a.tar.png" is PNG, while "photo." gives an empty extension and
    // Unknown.
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return ImageType::Unknown;
    const std::string_view ext = path.substr(dot + 1);
    if (EqualsNoCase(ext, "bmp")) return ImageType::Bmp;
    if (EqualsNoCase(ext, "gif")) return ImageType::Gif;
    if (EqualsNoCase(ext, "jpg") || EqualsNoCase(ext, "jpeg")) return ImageType::Jpeg;
    if (EqualsNoCase(ext, "png")) return ImageType::Png;
    return ImageType::Unknown;
}

ImageStatus ProbeImage(const uint8_t* data, size_t size, ImageType type, ImageInfo& info) {
    // info is reset first and again when the format probe fails, so failure leaves no partial
    // values; type is set only on success.
    info = ImageInfo{};
    if (ImageStatus st = ResolveType(data, size, type); !st) return st;
    ImageStatus st;
    switch (type) {
        case ImageType::Bmp: st = ProbeBmp(data, size, info); break;
        case ImageType::Gif: st = ProbeGif(data, size, info); break;
        case ImageType::Jpeg: st = ProbeJpeg(data, size, info); break;
        case ImageType::Png: st = ProbePng(data, size, info); break;
        // ResolveType has already replaced Unknown with a concrete type, so this case only
        // completes the switch.
        case ImageType::Unknown: return ImageStatus::Fail("unknown picture type");
    }
    if (st) info.type = type;
    else info = ImageInfo{};
    return st;
}

ImageStatus DecodeImage(const uint8_t* data, size_t size, ImageType type, RgbaImage& out) {
    out = RgbaImage{};
    if (ImageStatus st = ResolveType(data, size, type); !st) return st;
    ImageStatus st;
    switch (type) {
        case ImageType::Bmp: st = DecodeBmp(data, size, out); break;
        case ImageType::Gif: st = DecodeGif(data, size, out); break;
        case ImageType::Jpeg: st = DecodeJpeg(data, size, out); break;
        case ImageType::Png: st = DecodePng(data, size, out); break;
        case ImageType::Unknown: return ImageStatus::Fail("unknown picture type");
    }
    // A decoder that fails part-way may have allocated pixels; clearing here means every failure
    // leaves an empty image.
    if (!st) out = RgbaImage{};
    return st;
}

ImageStatus DecodeImage(const std::vector<uint8_t>& data, ImageType type, RgbaImage& out) {
    return DecodeImage(data.data(), data.size(), type, out);
}

ImageStatus DecodeImageFile(const std::string& path, ImageType type, RgbaImage& out) {
    // Cleared before reading, so a file error also leaves out empty.
    out = RgbaImage{};
    std::vector<uint8_t> bytes;
    if (ImageStatus st = ReadWholeFile(path, bytes); !st) return st;
    return DecodeImage(bytes.data(), bytes.size(), type, out);
}

ImageStatus ResampleNearest(const RgbaImage& src, int32_t width, int32_t height, RgbaImage& out) {
    // A buffer whose size disagrees with the dimensions is refused before any row is indexed.
    if (src.Empty() || src.pixels.size() != size_t(src.width) * size_t(src.height) * 4)
        return ImageStatus::Fail("cannot resample an empty picture");
    // Zero pixels per input byte skips the input-density test, which has no meaning for a target
    // size.
    if (ImageStatus st = CheckImageSize(width, height, 0, 0); !st) return st;
    RgbaImage dst;
    AllocateImage(dst, width, height);
    // Each target pixel takes the source pixel under its centre.
    std::vector<int32_t> srcX(size_t(width), 0);
    for (int32_t x = 0; x < width; ++x)
        srcX[size_t(x)] = int32_t((int64_t(2 * x + 1) * src.width) / (int64_t(2) * width));
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = int32_t((int64_t(2 * y + 1) * src.height) / (int64_t(2) * height));
        const uint8_t* srow = src.PixelAt(0, sy);
        uint8_t* drow = dst.PixelAt(0, y);
        for (int32_t x = 0; x < width; ++x) std::memcpy(drow + size_t(x) * 4, srow + size_t(srcX[size_t(x)]) * 4, 4);
    }
    // Building into a separate image and moving it last lets out be the same object as src, and
    // leaves out untouched on failure.
    out = std::move(dst);
    return ImageStatus::Ok();
}

ImageStatus EncodeImage(const RgbaImage& image, ImageType type, std::vector<uint8_t>& out, int quality) {
    out.clear();
    // Empty images, and buffers that disagree with width * height * 4, are refused before any
    // encoder sees them.
    if (image.Empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return ImageStatus::Fail("cannot encode an empty picture");
    switch (type) {
        case ImageType::Bmp: return EncodeBmp(image, out);
        case ImageType::Png: return EncodePng(image, out);
        case ImageType::Jpeg:
            // Quality is checked only for JPEG; the other encoders are not given it.
            if (quality < 1 || quality > 100)
                return ImageStatus::Fail("JPEG quality must be between 1 and 100, not " + std::to_string(quality));
            return EncodeJpeg(image, quality, out);
        // GIF and Unknown reach the failure below, so GIF can be read but not written.
        default: break;
    }
    return ImageStatus::Fail(std::string("cannot encode pictures as ") + ImageTypeName(type));
}

ImageStatus SaveImageFile(const RgbaImage& image, const std::string& path, ImageType type, int quality) {
    std::vector<uint8_t> bytes;
    if (ImageStatus st = EncodeImage(image, type, bytes, quality); !st) return st;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return ImageStatus::Fail("cannot create picture file \"" + path + "\": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked too, because buffered data is flushed there and a write error may only
    // show up at close.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return ImageStatus::Fail("cannot write picture file \"" + path + "\"");
    return ImageStatus::Ok();
}

} // namespace tarnel

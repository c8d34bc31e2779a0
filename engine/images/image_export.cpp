/*
 * Turns the image records of a parsed movie into picture files or RGBA pixels. EncodeImageRecord
 * does the central work: JPEG tags yield their joined or cleaned bytes, and lossless tags are
 * decoded into a DibImage and then written as PNG or BMP. EncodeImageOf and DecodeImageOf first
 * resolve an id with ImageRecordOf. ExportImageFile and ExportBitmapFile then hand their bytes to
 * WriteExportFile, which creates folders and checks both the write and the close.
 * EnsureImageBounds measures a JPEG picture on demand to fill an item's bounds in twips.
 */
#include "engine/images/image_export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/movie_file.h"
#include "engine/core/tag_record.h"
#include "engine/images/dib_bmp_writer.h"
#include "engine/images/dib_png_writer.h"
#include "engine/images/image_jpeg_data.h"
#include "engine/images/image_lossless.h"
#include "engine/images/output_folders.h"

namespace tarnel {
namespace {

// Returns null both for an unknown id and for a record that is not an image tag, so callers report
// both cases with the same NoImage message.
const Record* ImageRecordOf(const MovieParser& parser, uint32_t id) {
    const Record* rec = parser.catalog.Lookup(id);
    return rec && IsImageCode(rec->Code()) ? rec : nullptr;
}

Status NoImage(uint32_t id) { return Status::Fail("no image with id " + std::to_string(id)); }

// The bitmap's pixels as straight-alpha RGBA, top row first.
RgbaImage ToRgba(const DibImage& dib) {
    // The output holds four bytes per pixel and is sized from the bitmap's width and height before
    // any pixel is written.
    RgbaImage out;
    out.width = dib.Width();
    out.height = dib.Height();
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    const auto& pal = dib.Palette();
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            uint8_t* d = out.PixelAt(x, y);
            const uint32_t c = dib.GetPixel(x, y);
            if (dib.BitsPerPixel() == 8) {
                // The palette index is the low byte of the pixel value, and each palette entry
                // takes four bytes, stored in blue, green, red order.
                const uint8_t* e = pal.data() + 4 * (c & 0xFF);
                // Without premultiplied alpha the fourth byte is not alpha.
                const uint8_t a = dib.PremultipliedAlpha() ? e[3] : 255;
                d[0] = e[2];
                d[1] = e[1];
                d[2] = e[0];
                d[3] = a;
            } else {
                // For 24- and 32-bit pixels the value is split low byte first; for example c =
                // 0x80102030 gives d = 0x30, 0x20, 0x10 and, at 32 bits, 0x80.
                d[0] = uint8_t(c);
                d[1] = uint8_t(c >> 8);
                d[2] = uint8_t(c >> 16);
                d[3] = dib.BitsPerPixel() == 32 ? uint8_t(c >> 24) : 255;
            }
            // This runs after d[3] is known in both branches, so palette pixels are
            // un-premultiplied as well.
            if (dib.PremultipliedAlpha())
                for (int i = 0; i < 3; ++i) d[i] = UnpremultiplyChannel(d[i], d[3]);
        }
    }
    return out;
}

} // namespace

bool IsImageCode(uint16_t code) {
    // Any of the three JPEG codes or either lossless code.
    return IsJpegImageCode(code) || code == tag::DefineBitsLossless || code == tag::DefineBitsLossless2;
}

bool IsJpegImageCode(uint16_t code) {
    return code == tag::DefineBits || code == tag::DefineBitsJPEG2 || code == tag::DefineBitsJPEG3;
}

// ImageType::Unknown and every type not listed fall to "jpg".
const char* ImageFileExtension(ImageType type) {
    switch (type) {
        case ImageType::Bmp: return "bmp";
        case ImageType::Gif: return "gif";
        case ImageType::Png: return "png";
        default: return "jpg";
    }
}

Status EncodeImageRecord(const Record& rec, const Record* jpegTables, uint8_t losslessFormat, EncodedImage& out) {
    // Reset first, so every failure return leaves out empty.
    out = EncodedImage{};
    const uint16_t code = rec.Code();
    // Taken only when the record is a JpegImageDef and its code is a JPEG code; otherwise control
    // falls through to the lossless test and then to the final failure.
    if (const auto* j = rec.As<JpegImageDef>(); j && IsJpegImageCode(code)) {
        if (code == tag::DefineBits) {
            // When there is no tables record, or it is not a GenericTag, JoinJpegTables receives
            // null and returns the image data as stored.
            const GenericTag* tables = jpegTables ? jpegTables->As<GenericTag>() : nullptr;
            out.bytes = JoinJpegTables(tables ? &tables->body : nullptr, j->imageData);
            out.type = ImageType::Jpeg;
        } else {
            out.bytes = CleanJpegData(j->imageData);
            const ImageType found = DetectImageType(out.bytes.data(), out.bytes.size());
            // Any detected type other than PNG or GIF, including an unrecognised one, is labelled
            // JPEG.
            out.type = found == ImageType::Png || found == ImageType::Gif ? found : ImageType::Jpeg;
        }
        return Status::Ok();
    }
    if (const auto* img = rec.As<LosslessImageDef>()) {
        DibImage dib;
        std::string why;
        if (!DecodeLossless(code, *img, dib, why))
            return Status::Fail("bitmap " + std::to_string(img->id) + ": " + why);
        // Every losslessFormat value other than kLosslessAsPng produces a BMP.
        if (losslessFormat == kLosslessAsPng) {
            if (!EncodeDibPng(dib, out.bytes))
                return Status::Fail("bitmap " + std::to_string(img->id) + ": PNG encoding failed");
            out.type = ImageType::Png;
        } else {
            out.bytes = EncodeDibBmp(dib);
            out.type = ImageType::Bmp;
        }
        return Status::Ok();
    }
    return Status::Fail("record " + std::to_string(code) + " is not an image");
}

Status EncodeImageOf(const MovieParser& parser, uint32_t id, EncodedImage& out) {
    out = EncodedImage{};
    const Record* rec = ImageRecordOf(parser, id);
    if (!rec) return NoImage(id);
    return EncodeImageRecord(*rec, parser.catalog.jpegTables, parser.losslessImageFormat, out);
}

Status WriteExportFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Fails before touching the filesystem when the path is empty.
    if (path.empty()) return Status::Fail("no output path");
    if (!CreateMissingFolders(path)) return Status::Fail(path + ": cannot create its folder");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Status::Fail(path + ": " + std::strerror(errno));
    // An empty buffer skips fwrite and leaves a zero-length file, which still counts as written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed whether or not the write succeeded, and a failing close also fails the
    // export.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return Status::Fail(path + ": the write came up short");
    return Status::Ok();
}

Status ExportImageFile(const MovieParser& parser, uint32_t id, const std::string& path) {
    EncodedImage img;
    // An encoding failure returns before any folder or file is created.
    if (Status r = EncodeImageOf(parser, id, img); !r) return r;
    return WriteExportFile(path, img.bytes);
}

Status DecodeImageOf(const MovieParser& parser, uint32_t id, RgbaImage& out) {
    out = RgbaImage{};
    const Record* rec = ImageRecordOf(parser, id);
    if (!rec) return NoImage(id);
    // Lossless records are decoded straight to a DibImage; only the other records are turned into
    // file bytes first and then decoded by the platform codec.
    if (const auto* img = rec->As<LosslessImageDef>()) {
        DibImage dib;
        std::string why;
        if (!DecodeLossless(rec->Code(), *img, dib, why))
            return Status::Fail("bitmap " + std::to_string(id) + ": " + why);
        out = ToRgba(dib);
        return Status::Ok();
    }
    EncodedImage native;
    if (Status r = EncodeImageRecord(*rec, parser.catalog.jpegTables, kLosslessAsBmp, native); !r) return r;
    if (ImageStatus st = DecodeImage(native.bytes, native.type, out); !st)
        return Status::Fail("image " + std::to_string(id) + ": " + st.error);
    return Status::Ok();
}

Status ExportBitmapFile(const MovieParser& parser, uint32_t id, const std::string& path) {
    // An id of 0 is refused together with an empty path.
    if (id == 0 || path.empty()) return Status::Fail("no image or no path");
    // Checked here because WriteExportFile would create the missing folders itself.
    if (!PathFolderExists(path)) return Status::Fail(path + ": its folder does not exist");
    RgbaImage pixels;
    if (Status decoded = DecodeImageOf(parser, id, pixels); !decoded) {
        // What cannot be decoded is still written as it is stored.
        EncodedImage native;
        // The result of this fallback write is ignored; the decode failure is returned either way.
        if (EncodeImageOf(parser, id, native)) WriteExportFile(path, native.bytes);
        return decoded;
    }
    std::vector<uint8_t> bmp;
    if (ImageStatus st = EncodeImage(pixels, ImageType::Bmp, bmp); !st)
        return Status::Fail("image " + std::to_string(id) + ": " + st.error);
    return WriteExportFile(path, bmp);
}

bool EnsureImageBounds(const MovieParser& parser, ImageItem& item) {
    if (!IsJpegImageCode(item.tagCode)) return true;
    // Only xmax and ymax are tested; when both are nonzero the stored bounds are kept and no
    // picture is decoded.
    if (item.bounds.xmax != 0 && item.bounds.ymax != 0) return true;
    EncodedImage native;
    if (!EncodeImageOf(parser, item.characterId, native)) return false;
    ImageInfo info;
    if (!ProbeImage(native.bytes.data(), native.bytes.size(), native.type, info) || info.width <= 0 || info.height <= 0)
        return false;
    // Pixels become twips at 20 each: a 640×480 picture gives bounds 0..12800 by 0..9600.
    item.bounds = Rect{0, info.width * 20, 0, info.height * 20};
    return true;
}

} // namespace tarnel

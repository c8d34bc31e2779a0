/*
 * Replaces an image record of a loaded movie with a picture file that has been turned into JPEG
 * bytes. ReplaceImage first checks that the id names an image record and finds the owning record
 * through the sprites. It then derives the frame size in pixels and has PictureToJpeg read,
 * decode, fit and encode the picture; FitPictureToFrame and CutToHundredths decide the scaled
 * size. Only after that is a new record built, its header sized from the encoded body, and moved
 * over the old one. Last, the parser's file length and the catalog's image items are updated to
 * match.
 */
#include "engine/export/image_replace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/movie_file.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_names.h"
#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

// The record that owns target, searched through sprites, for changing it.
Record* FindOwned(std::vector<RecordPtr>& records, const Record* target) {
    // Searches depth first through sprite children and returns null when the record is in no list.
    for (RecordPtr& r : records) {
        if (r.get() == target) return r.get();
        if (auto* s = r->As<SpriteDef>())
            if (Record* found = FindOwned(s->children, target)) return found;
    }
    return nullptr;
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    // An empty file counts as a failure, just like a read error.
    return ok && !out.empty();
}

} // namespace

double CutToHundredths(double quotient) {
    char text[64];
    // The cut works on the printed text rather than on the double: keeping two characters after
    // the point turns "0.275" into 0.27 and leaves "0.29" as 0.29.
    std::snprintf(text, sizeof text, "%.15g", quotient);
    // Exponent form: below 1e-4 the cut leaves nothing; large values have no fraction.
    if (std::strchr(text, 'e')) return std::fabs(quotient) < 1 ? 0.0 : quotient;
    if (char* point = std::strchr(text, '.'); point && std::strlen(point) > 3) point[3] = '\0';
    return std::strtod(text, nullptr);
}

bool FitPictureToFrame(int32_t width, int32_t height, int32_t limitW, int32_t limitH, int32_t& outW, int32_t& outH) {
    outW = width;
    outH = height;
    if (width <= 0 || height <= 0) return false;
    if (width <= limitW && height <= limitH) return true;
    // Example: 1100x500 in a 550x400 frame gives 550/1100 = 0.5 and 400/500 = 0.8, so the scale is
    // 0.5 and the result 550x250. With a 300 limit, 300/1100 = 0.2727… cuts to 0.27, which gives a
    // width of 297.
    const double scale =
        std::fabs(std::min(CutToHundredths(double(limitW) / width), CutToHundredths(double(limitH) / height)));
    const double w = scale * width, h = scale * height;
    // Rejects a scaled side below one pixel or above kMaxImageDimension.
    if (!(w >= 1 && h >= 1 && w <= kMaxImageDimension && h <= kMaxImageDimension)) return false;
    // The scaled size is truncated, not rounded.
    outW = int32_t(w);
    outH = int32_t(h);
    return true;
}

Status PictureToJpeg(const std::string& picturePath, int32_t limitW, int32_t limitH, std::vector<uint8_t>& jpeg) {
    jpeg.clear();
    if (!PathFolderExists(picturePath)) return Status::Fail(picturePath + ": its folder does not exist");
    const ImageType type = ImageTypeFromExtension(picturePath);
    if (type == ImageType::Unknown)
        return Status::Fail(picturePath + ": pictures must be bmp, jpg, jpeg, gif or png", errc::BadPictureType);
    std::vector<uint8_t> file;
    if (!ReadPictureFile(picturePath, file)) return Status::Fail(picturePath + ": cannot read the picture");
    RgbaImage picture;
    if (ImageStatus st = DecodeImage(file, type, picture); !st) return Status::Fail(picturePath + ": " + st.error);
    int32_t w = 0, h = 0;
    if (!FitPictureToFrame(picture.width, picture.height, limitW, limitH, w, h))
        return Status::Fail(picturePath + ": the picture cannot be fitted to the movie's frame");
    // A JPEG that needs no scaling keeps its original file bytes and skips a second lossy
    // encoding; every other case reaches EncodeImage.
    if (w != picture.width || h != picture.height) {
        RgbaImage resized;
        if (ImageStatus st = ResampleNearest(picture, w, h, resized); !st)
            return Status::Fail(picturePath + ": " + st.error);
        picture = std::move(resized);
    } else if (type == ImageType::Jpeg) {
        jpeg = std::move(file);
        return Status::Ok();
    }
    if (ImageStatus st = EncodeImage(picture, ImageType::Jpeg, jpeg, kDefaultJpegQuality); !st)
        return Status::Fail(picturePath + ": " + st.error);
    return Status::Ok();
}

Status ReplaceImage(MovieDocument& doc, const std::string& picturePath, uint32_t id) {
    if (id == 0 || picturePath.empty() || !doc.parser || !doc.parser->loaded)
        return Status::Fail("no movie, picture or image to replace");
    MovieParser& parser = *doc.parser;
    Catalog& catalog = parser.catalog;
    const Record* current = catalog.Lookup(id);
    Record* rec = current && IsImageCode(current->Code()) ? FindOwned(catalog.mainTags, current) : nullptr;
    if (!rec) return Status::Fail("no image with id " + std::to_string(id));

    const Rect& frame = parser.frame.frameSize;
    // The frame rectangle is in twips, 20 per pixel, and is widened to 64 bits before subtracting.
    // Example: xmin 0 and xmax 11000 give 550.
    const int32_t limitW = int32_t((int64_t(frame.xmax) - frame.xmin) / 20);
    const int32_t limitH = int32_t((int64_t(frame.ymax) - frame.ymin) / 20);
    std::vector<uint8_t> jpeg;
    if (Status r = PictureToJpeg(picturePath, limitW, limitH, jpeg); !r) return r;

    // Only a DefineBitsJPEG3 record stays DefineBitsJPEG3; any other image code becomes
    // DefineBitsJPEG2.
    const uint16_t code = rec->Code() == tag::DefineBitsJPEG3 ? tag::DefineBitsJPEG3 : tag::DefineBitsJPEG2;
    Record fresh;
    fresh.header.code = code;
    fresh.body = JpegImageDef{static_cast<uint16_t>(id), std::move(jpeg), {}};
    // The body is encoded once here only to learn its length, because the header cannot be filled
    // without it.
    const size_t length = EncodeRecordBody(fresh).size();
    if (length > 0x7fffffff) return Status::Fail("the picture is too large for a record");
    fresh.header.length = static_cast<uint32_t>(length);
    fresh.header.headerSize = static_cast<uint8_t>(TagHeaderSize(code, fresh.header.length));
    // The short header keeps the length in the low six bits of the raw word. When TagHeaderSize
    // calls for a longer header, 0x3F in those bits marks the long form.
    fresh.header.raw = static_cast<uint16_t>(code << 6 | (fresh.header.headerSize == 2 ? length : 0x3F));

    // The file length changes by the difference in record size and is kept from going below 0.
    const int64_t change = int64_t(fresh.DataSize()) - int64_t(rec->DataSize());
    parser.image.fileLength = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(parser.image.fileLength) + change));
    // In place, so every pointer to the record (character table, items) stays valid.
    *rec = std::move(fresh);
    // Every item that points at this record takes the new tag code, name and size.
    for (ImageItem& item : catalog.images) {
        if (item.record != rec) continue;
        item.tagCode = code;
        item.tagTypeName = TagName(code);
        item.format = 1;
        item.dataSize = rec->DataSize();
        item.bounds = Rect{}; // measured from the new picture on request
    }
    doc.modified = true;
    return Status::Ok();
}

} // namespace tarnel

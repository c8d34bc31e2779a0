#pragma once
// Export of image items: the JPEG tags as the JPEG bytes they hold, the
// lossless tags as BMP or PNG, the bitmap variant as BMP, and the size of a
// JPEG image measured on first request.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/catalog.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_document.h"
#include "engine/core/result.h"
#include "platform/image_codec.h"

namespace tarnel {

// A picture file in memory and the format its bytes are in.
struct EncodedImage {
    std::vector<uint8_t> bytes;
    ImageType type = ImageType::Unknown;
};

// Lossless image formats of the parser's setting.
enum : uint8_t { kLosslessAsBmp = 0, kLosslessAsPng = 2 };

bool IsImageCode(uint16_t code);
bool IsJpegImageCode(uint16_t code);
// "jpg", "bmp", "png" or "gif".
const char* ImageFileExtension(ImageType type);

// The native export of one image record. JPEG tags give their JPEG bytes
// (DefineBits joined with the tables, DefineBitsJPEG2/3 repaired, never the
// alpha plane); JPEG2/3 data that holds a PNG or GIF gives it unchanged.
// Lossless tags give a BMP, or a PNG when losslessFormat is kLosslessAsPng.
Status EncodeImageRecord(const Record& rec, const Record* jpegTables, uint8_t losslessFormat, EncodedImage& out);
// The same for the record that defines a character id in the movie.
Status EncodeImageOf(const MovieParser& parser, uint32_t id, EncodedImage& out);

// Writes bytes to path, creating missing folders first. The name is used as
// given: no extension is added or changed.
Status WriteExportFile(const std::string& path, const std::vector<uint8_t>& bytes);

// ExportImage: the native export of the id written to path.
Status ExportImageFile(const MovieParser& parser, uint32_t id, const std::string& path);

// ExportBitmap: the image decoded and written to path as a BMP (24-bit when
// opaque, else 32-bit with straight alpha). Fails without writing when the
// folder of path does not exist. An image that cannot be decoded leaves its
// native export at path and fails.
Status ExportBitmapFile(const MovieParser& parser, uint32_t id, const std::string& path);

// The image as straight-alpha RGBA pixels (JPEG tags: the JPEG decoded).
Status DecodeImageOf(const MovieParser& parser, uint32_t id, RgbaImage& out);

// Fills the bounds of a JPEG image item (width and height in twips) from its
// picture when they are still 0. False when the picture gives no size; the
// bounds stay 0 then. Other items are left alone and report true.
bool EnsureImageBounds(const MovieParser& parser, ImageItem& item);

} // namespace tarnel

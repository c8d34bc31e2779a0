#pragma once
// Per-format halves of the image kit, shared by its source files only.
#include "platform/image_codec.h"

namespace tarnel::image_detail {

// Checks a declared size before anything is allocated for it: both sides
// positive and within kMaxImageDimension, the RGBA buffer within
// kMaxImageBytes, and, when pixelsPerInputByte is non-zero, no more pixels
// than inputSize bytes of this format could describe.
ImageStatus CheckImageSize(int64_t width, int64_t height, size_t inputSize, uint64_t pixelsPerInputByte);

// Allocates out for width x height (sizes already checked).
void AllocateImage(RgbaImage& out, int32_t width, int32_t height);

ImageStatus ProbeBmp(const uint8_t* data, size_t size, ImageInfo& info);
ImageStatus DecodeBmp(const uint8_t* data, size_t size, RgbaImage& out);
ImageStatus EncodeBmp(const RgbaImage& image, std::vector<uint8_t>& out);

ImageStatus ProbeGif(const uint8_t* data, size_t size, ImageInfo& info);
ImageStatus DecodeGif(const uint8_t* data, size_t size, RgbaImage& out);

ImageStatus ProbeJpeg(const uint8_t* data, size_t size, ImageInfo& info);
ImageStatus DecodeJpeg(const uint8_t* data, size_t size, RgbaImage& out);
ImageStatus EncodeJpeg(const RgbaImage& image, int quality, std::vector<uint8_t>& out);

ImageStatus ProbePng(const uint8_t* data, size_t size, ImageInfo& info);
ImageStatus DecodePng(const uint8_t* data, size_t size, RgbaImage& out);
ImageStatus EncodePng(const RgbaImage& image, std::vector<uint8_t>& out);

} // namespace tarnel::image_detail

/*
 * Rebuilds picture files from the bytes of the JPEG image tags. JoinJpegTables splices the movie's
 * shared tables in front of DefineBits data. CleanJpegData serves DefineBitsJPEG2/3: it detects
 * PNG or GIF first and returns those untouched, and otherwise trims the leading marker pairs with
 * JpegPrefixSkip and then rewrites the inner markers with RepairJpegMarkers on its own copy.
 */
#include "engine/images/image_jpeg_data.h"

#include "platform/image_codec.h"

namespace tarnel {

std::vector<uint8_t> JoinJpegTables(const std::vector<uint8_t>* tables, const std::vector<uint8_t>& image) {
    if (!tables || tables->empty()) return image;
    std::vector<uint8_t> out;
    // Tables shorter than two bytes contribute nothing. With 100 table bytes and 500 image bytes
    // the result is 98 + 498 = 596 bytes.
    const size_t tablePart = tables->size() >= 2 ? tables->size() - 2 : 0;
    const size_t imageStart = image.size() >= 2 ? 2 : image.size();
    out.reserve(tablePart + image.size() - imageStart);
    out.insert(out.end(), tables->begin(), tables->begin() + static_cast<std::ptrdiff_t>(tablePart));
    out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(imageStart), image.end());
    return out;
}

size_t JpegPrefixSkip(const uint8_t* data, size_t size) {
    size_t start = 0;
    while (size - start >= 4 && (data[start + 3] == 0xD8 || data[start + 3] == 0xD9)) start += 2;
    return start;
}

void RepairJpegMarkers(uint8_t* data, size_t size) {
    for (size_t i = 0; i + 1 < size; ++i) {
        if (data[i] != 0xFF) continue;
        // An SOI survives only at offset 0 or 1, and an EOI only when it ends the buffer (i + 2 ==
        // size); any other one becomes FF 00.
        if (data[i + 1] == 0xD8 && i >= 2) data[i + 1] = 0x00;
        if (data[i + 1] == 0xD9 && i + 2 < size) data[i + 1] = 0x00;
    }
}

std::vector<uint8_t> CleanJpegData(const std::vector<uint8_t>& data) {
    const ImageType type = DetectImageType(data.data(), data.size());
    if (type == ImageType::Png || type == ImageType::Gif) return data;
    const size_t start = JpegPrefixSkip(data.data(), data.size());
    std::vector<uint8_t> out(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    RepairJpegMarkers(out.data(), out.size());
    return out;
}

} // namespace tarnel

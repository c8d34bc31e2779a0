/*
 * Serializes a DibImage as a BMP file, into memory or straight to disk, in the order its header's
 * pixel offset expects: file header, info header, palette, pixel rows.
 */
#include "engine/images/dib_bmp_writer.h"

#include <cstdio>

#include "engine/images/output_folders.h"

namespace tarnel {

std::vector<uint8_t> EncodeDibBmp(const DibImage& image) {
    std::vector<uint8_t> out;
    if (image.Empty()) return out;
    // 4 bytes per palette entry: 8 bits gives 4 << 8 = 1024 bytes, while 24 and 32 bits give none.
    const size_t paletteBytes = image.BitsPerPixel() < 16 ? size_t(4) << image.BitsPerPixel() : 0;
    // 54 is the 14-byte file header plus the 40-byte info header.
    out.reserve(54 + paletteBytes + image.ImageSize());
    out.insert(out.end(), image.FileHeader().begin(), image.FileHeader().end());
    out.insert(out.end(), image.InfoHeader().begin(), image.InfoHeader().end());
    out.insert(out.end(), image.Palette().begin(), image.Palette().begin() + paletteBytes);
    out.insert(out.end(), image.Pixels().begin(), image.Pixels().end());
    return out;
}

BmpWriteResult WriteDibBmp(const DibImage& image, const std::string& path) {
    if (image.Empty()) return BmpWriteResult::CannotOpen;
    CreateMissingFolders(path);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return BmpWriteResult::CannotOpen;
    // Written piece by piece so a large image is not copied first.
    const size_t paletteBytes = image.BitsPerPixel() < 16 ? size_t(4) << image.BitsPerPixel() : 0;
    const auto put = [f](const uint8_t* data, size_t n) { return std::fwrite(data, 1, n, f) == n; };
    // && stops writing at the first short write; the file is closed in every case, and a failed
    // close also yields ShortWrite.
    const bool written = put(image.FileHeader().data(), image.FileHeader().size()) &&
                         put(image.InfoHeader().data(), image.InfoHeader().size()) &&
                         put(image.Palette().data(), paletteBytes) && put(image.Pixels().data(), image.Pixels().size());
    const bool closed = std::fclose(f) == 0;
    return written && closed ? BmpWriteResult::Written : BmpWriteResult::ShortWrite;
}

} // namespace tarnel

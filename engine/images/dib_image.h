#pragma once
// DibImage: the engine's bitmap, laid out as a BMP file stores it (rows
// bottom-up, each padded to four bytes), with its palette and BMP headers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnel {

// A colour as one word: red in bits 0-7, green 8-15, blue 16-23 and the
// fourth byte (alpha) in 24-31.
constexpr uint32_t DibColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth = 0) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(fourth) << 24;
}

// Undoes premultiplied alpha on one colour channel (0 when alpha is 0).
uint8_t UnpremultiplyChannel(uint8_t channel, uint8_t alpha);

class DibImage {
public:
    // Larger images are refused rather than allocated.
    static constexpr uint64_t kMaxImageSize = 256ull * 1024 * 1024;
    static constexpr int kPaletteEntries = 256;

    DibImage() = default;

    // Makes a white image (every pixel and palette byte 0xFF) of 8, 24 or 32
    // bits per pixel. Returns false, leaving the image empty, for a size that
    // is not positive, another depth, or more than kMaxImageSize pixel bytes.
    bool Create(int32_t width, int32_t height, int bitsPerPixel);
    bool Empty() const { return pixels_.empty(); }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int BitsPerPixel() const { return bits_; }
    int PaletteCount() const { return paletteCount_; } // 256 for 8 bits, else 0
    uint32_t Stride() const { return stride_; }
    uint32_t ImageSize() const { return imageSize_; }

    // Pixel rows as stored: the bottom row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // The stored bytes of row y, y = 0 being the top row.
    const uint8_t* Row(int32_t y) const { return pixels_.data() + size_t(height_ - y - 1) * stride_; }
    // 256 entries of blue, green, red, fourth byte.
    const std::array<uint8_t, 4 * kPaletteEntries>& Palette() const { return palette_; }
    const std::array<uint8_t, 14>& FileHeader() const { return fileHeader_; }
    const std::array<uint8_t, 40>& InfoHeader() const { return infoHeader_; }

    // Stores a pixel; coordinates outside the image are ignored. 8 bits: the
    // word is the palette index (ignored unless below PaletteCount()); 24
    // bits: blue, green, red; 32 bits: blue, green, red, fourth byte.
    void SetPixel(int32_t x, int32_t y, uint32_t color);
    // The stored pixel as a colour word (8 bits: the palette index); 0
    // outside the image.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // Sets palette entry index (0-255) of an 8-bit image; ignored otherwise.
    void SetPaletteEntry(int index, uint32_t color);
    uint32_t PaletteEntry(int index) const;

    // Whether colours are premultiplied by the fourth byte (the lossless
    // images with alpha store them so); the PNG writer then undoes it.
    bool PremultipliedAlpha() const { return premultiplied_; }
    void SetPremultipliedAlpha(bool premultiplied) { premultiplied_ = premultiplied; }

private:
    void BuildHeaders();

    int32_t width_ = 0;
    int32_t height_ = 0;
    int bits_ = 0;
    int paletteCount_ = 0;
    uint32_t stride_ = 0;
    uint32_t imageSize_ = 0;
    bool premultiplied_ = false;
    std::vector<uint8_t> pixels_;
    std::array<uint8_t, 4 * kPaletteEntries> palette_{};
    std::array<uint8_t, 14> fileHeader_{};
    std::array<uint8_t, 40> infoHeader_{};
};

} // namespace tarnel

#pragma once
// What the SVG tests check output with: an XML parser, rsvg-convert, and
// PNG files read and written with libpng.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnel::test {

// Empty when the text is well-formed, namespace-aware XML; else the reason.
std::string XmlProblem(const std::string& text);

// rsvg-convert's path, or empty when it is not installed.
std::string RsvgConvert();

// Renders every file (in batches, one process per batch); returns the files
// that failed to render with rsvg-convert's message.
std::vector<std::string> RenderFailures(const std::vector<std::filesystem::path>& svgs);

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // RGBA rows, top to bottom
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool WritePng(const std::filesystem::path& path, const RgbaImage& image);
bool ReadPng(const std::filesystem::path& path, RgbaImage& out);

} // namespace tarnel::test

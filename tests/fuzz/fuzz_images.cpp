// Images: the first byte picks what the rest is. 0: a picture file for the
// image codec. 1: a record input whose images are exported, decoded and
// measured. 2 to 5: a picture file (bmp, gif, jpg, png by the mode) that
// replaces the image of a small movie.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/images/image_export.h"
#include "engine/export/image_replace.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

namespace {

void ExportImages(std::span<const uint8_t> input) {
    auto doc = fuzz::LoadRecordInput(input);
    if (!doc) return;
    const MovieParser& p = *doc->parser;
    for (const ImageItem& item : p.catalog.images) {
        EncodedImage encoded;
        for (uint8_t format : {kLosslessAsBmp, kLosslessAsPng})
            if (item.record) (void)EncodeImageRecord(*item.record, p.catalog.jpegTables, format, encoded);
        RgbaImage pixels;
        (void)DecodeImageOf(p, item.characterId, pixels);
        ImageItem copy = item;
        (void)EnsureImageBounds(p, copy);
    }
}

// One picture file per process, in a folder of its own that goes with it.
class PictureFolder {
public:
    PictureFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarnel-fuzz-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir_ = tmpl;
    }
    ~PictureFolder() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string Write(std::span<const uint8_t> bytes, const char* extension) const {
        std::string path = (dir_ / "picture.").string() + extension;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    bool Ok() const { return !dir_.empty(); }

private:
    std::filesystem::path dir_;
};

void ReplaceWith(std::span<const uint8_t> picture, const char* extension) {
    static const PictureFolder folder;
    static const std::vector<uint8_t> movie = fuzz::MovieOfRecordInput(fuzz::SmallImageMovieInput());
    if (!folder.Ok()) return;
    auto doc = fuzz::LoadMovieBytes(movie, SourceKind::Swf);
    if (!doc || doc->parser->catalog.images.empty()) __builtin_trap(); // the fixture itself must load
    const std::string path = folder.Write(picture, extension);
    (void)ReplaceImage(*doc, path, doc->parser->catalog.images[0].characterId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    static constexpr const char* kExtensions[] = {"bmp", "gif", "jpg", "png"};
    const uint8_t mode = data[0] % 6;
    if (mode == 0) {
        RgbaImage image;
        ImageInfo info;
        (void)ProbeImage(rest.data(), rest.size(), ImageType::Unknown, info);
        (void)DecodeImage(rest.data(), rest.size(), ImageType::Unknown, image);
    } else if (mode == 1) {
        ExportImages(rest);
    } else {
        ReplaceWith(rest, kExtensions[mode - 2]);
    }
    return 0;
}

/*
 * Builds and loads the movies the fuzz targets run on. A record input's first byte becomes the
 * movie version and the rest its record stream. MovieOfRecordInput closes that stream and hands it
 * to BuildMovie, and LoadRecordInput then loads the result through LoadMovieBytes, which gives
 * null when loading fails. SmallJpeg and SmallImageMovieInput produce a fixed input in the same
 * form holding one image record.
 */
#include "fuzz/fuzz_support.h"

#include "engine/as3/script_items.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "platform/image_codec.h"

namespace tarnel::fuzz {

std::vector<uint8_t> RecordInput(uint8_t version, std::span<const uint8_t> records) {
    std::vector<uint8_t> out{version};
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// An empty input keeps the layout's default version, and a one-byte input gives an empty record
// stream that still gets its End record.
std::vector<uint8_t> MovieOfRecordInput(std::span<const uint8_t> input) {
    MovieLayout layout;
    if (!input.empty()) layout.version = input[0];
    std::vector<uint8_t> records;
    if (input.size() > 1) records.assign(input.begin() + 1, input.end());
    // These two zero bytes are the appended End record: a record header whose code and length are
    // both zero.
    records.push_back(0);
    records.push_back(0);
    return BuildMovie(layout, records);
}

std::unique_ptr<MovieDocument> LoadMovieBytes(std::span<const uint8_t> file, SourceKind kind) {
    auto doc = CreateDocument(kind == SourceKind::Projector ? "fuzz.exe" : "fuzz.swf", kind);
    MemorySource src(file.data(), file.size());
    // The ActionScript 3 lister is passed so that loaded documents carry their script items; any
    // load failure drops the document and returns null.
    if (!LoadDocumentFrom(*doc, src, nullptr, as3::ListAbcScriptItems)) return nullptr;
    return doc;
}

std::unique_ptr<MovieDocument> LoadRecordInput(std::span<const uint8_t> input) {
    std::vector<uint8_t> movie = MovieOfRecordInput(input);
    return LoadMovieBytes(movie, SourceKind::Swf);
}

std::vector<uint8_t> SmallJpeg() {
    RgbaImage image;
    image.width = image.height = 4;
    image.pixels.resize(4 * 4 * 4);
    // Each byte is i * 37 cut to 8 bits, so the pixels vary instead of being flat; for example, i
    // = 7 gives 259, stored as 3.
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 37);
    std::vector<uint8_t> jpeg;
    (void)EncodeImage(image, ImageType::Jpeg, jpeg);
    // The encoder's status is discarded, so callers get whatever bytes it left in jpeg.
    return jpeg;
}

std::vector<uint8_t> SmallImageMovieInput() {
    // The body starts with character id 1 as a little-endian 16-bit value, and the JPEG data
    // follows it.
    std::vector<uint8_t> body{1, 0};
    const std::vector<uint8_t> jpeg = SmallJpeg();
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    // id 1 placed at depth 1
    const std::vector<uint8_t> place{0x06, 1, 0, 1, 0, 0};
    // The ShowFrame after the placement ends frame 1 with the image on the display list.
    return RecordInput(10,
                       EncodeRecords({{tag::DefineBitsJPEG2, body}, {tag::PlaceObject2, place}, {tag::ShowFrame, {}}}));
}

} // namespace tarnel::fuzz

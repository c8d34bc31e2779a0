// Exporting every image of a generated movie that holds many large lossless
// bitmaps (all three formats, with and without alpha) and JPEG images
// (DefineBits with shared tables, DefineBitsJPEG2 with a stray prefix,
// DefineBitsJPEG3 with alpha). Lossless images are written as BMP or PNG by
// the argument; the bitmap variant decodes every image first.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>

#include "engine/core/bit_writer.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"

namespace {

using namespace tarnel;
using Bytes = std::vector<uint8_t>;

// Every lossless image is kSide by kSide; the JPEG is kSide by three quarters of kSide, 1024 by
// 768.
constexpr uint16_t kSide = 1024;
// Each round adds eight images (five lossless and three JPEG), so the movie holds 32.
constexpr int kEachKind = 4;

// compressBound gives enough room for any input, and compression level 1 keeps the build fast; the
// buffer is then cut down to the size actually written.
Bytes Zlib(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), raw.size(), 1);
    out.resize(size);
    return out;
}

// Smooth gradients with some noise, so the data compresses like a picture.
uint8_t Sample(int x, int y, int c, int seed) {
    // For example, x = 2, y = 3, c = 0, seed = 1 gives 2 + 9 + 31 + 6 = 48; & 0xFF keeps the low
    // byte once the sum grows past 255.
    return uint8_t((x * (c + 1) + y * (3 - c) + seed * 31 + (x * y) % 7) & 0xFF);
}

Bytes LosslessBody(uint16_t code, uint16_t id, uint8_t format, int seed) {
    Bytes raw;
    // Format 3 writes 256 table entries of 3 bytes, or 4 for DefineBitsLossless2, followed by one
    // index byte per pixel.
    if (format == 3) {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < (code == tag::DefineBitsLossless2 ? 4 : 3); ++c) raw.push_back(uint8_t(i * (c + 1)));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) raw.push_back(Sample(x, y, 0, seed));
    } else if (format == 4) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Packs the top 5 bits of three samples into 15 bits and stores the result high
                // byte first; samples 255, 0 and 8 give 31 << 10 | 0 | 1 = 0x7C01, written as 7C
                // 01.
                const unsigned v =
                    (Sample(x, y, 0, seed) >> 3) << 10 | (Sample(x, y, 1, seed) >> 3) << 5 | Sample(x, y, 2, seed) >> 3;
                raw.push_back(uint8_t(v >> 8));
                raw.push_back(uint8_t(v));
            }
    } else {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // Any other format writes 4 bytes per pixel with the alpha byte first; alpha is x
                // & 0xFF for DefineBitsLossless2 and 0 otherwise.
                const uint8_t a = code == tag::DefineBitsLossless2 ? uint8_t(x & 0xFF) : 0;
                raw.push_back(a);
                for (int c = 0; c < 3; ++c) {
                    const uint8_t s = Sample(x, y, c, seed);
                    // For DefineBitsLossless2 each colour is scaled by alpha, so s = 200 and a =
                    // 128 give 25600 / 255 = 100.
                    raw.push_back(code == tag::DefineBitsLossless2 ? uint8_t(s * a / 255) : s);
                }
            }
    }
    BitWriter w;
    w.UI16(id);
    w.UI8(format);
    w.UI16(kSide);
    w.UI16(kSide);
    if (format == 3) w.UI8(255);
    w.Bytes(Zlib(raw));
    return w.Take();
}

// Encodes one opaque 1024 by 768 image through EncodeImage; the movie builder calls this once and
// reuses the result.
Bytes Jpeg(int seed) {
    RgbaImage img;
    img.width = kSide;
    img.height = kSide * 3 / 4;
    img.pixels.resize(size_t(img.width) * size_t(img.height) * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.PixelAt(x, y);
            for (int c = 0; c < 3; ++c) p[c] = Sample(x, y, c, seed);
            p[3] = 255;
        }
    Bytes out;
    EncodeImage(img, ImageType::Jpeg, out);
    return out;
}

// Splits a JPEG into DQT/DHT tables and the rest, as DefineBits stores it.
void Split(const Bytes& jpeg, Bytes& tables, Bytes& image) {
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        // The big-endian length counts its own two bytes but not the marker, so FF DB 00 43 gives
        // a segment of 2 + 67 = 69 bytes.
        const size_t len = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        Bytes& to = (jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4) ? tables : image;
        to.insert(to.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + 2 + len));
        i += 2 + len;
    }
    // Everything from the 0xDA segment on, including the end marker, goes to image unchanged.
    image.insert(image.end(), jpeg.begin() + long(i), jpeg.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
}

Bytes IdAnd(uint16_t id, const Bytes& data) {
    BitWriter w;
    w.UI16(id);
    w.Bytes(data);
    return w.Take();
}

const Bytes& Movie() {
    static const Bytes movie = [] {
        std::vector<RawRecord> recs;
        uint16_t id = 1;
        // Every JPEG record below is built from this single encoding, so all the JPEG images share
        // one picture.
        const Bytes jpeg = Jpeg(1);
        Bytes tables, image;
        Split(jpeg, tables, image);
        // The DefineBits records carry only the image part; the shared table segments go into this
        // one JPEGTables record, placed ahead of them.
        recs.push_back({tag::JPEGTables, tables});
        for (int i = 0; i < kEachKind; ++i) {
            recs.push_back({tag::DefineBitsLossless, LosslessBody(tag::DefineBitsLossless, id++, 3, i)});
            recs.push_back({tag::DefineBitsLossless, LosslessBody(tag::DefineBitsLossless, id++, 4, i)});
            recs.push_back({tag::DefineBitsLossless, LosslessBody(tag::DefineBitsLossless, id++, 5, i)});
            recs.push_back({tag::DefineBitsLossless2, LosslessBody(tag::DefineBitsLossless2, id++, 3, i)});
            recs.push_back({tag::DefineBitsLossless2, LosslessBody(tag::DefineBitsLossless2, id++, 5, i)});
            recs.push_back({tag::DefineBits, IdAnd(id++, image)});
            // The four bytes FF D9 FF D8 come before the tables and image segments, forming the
            // stray prefix the DefineBitsJPEG2 bodies carry.
            Bytes prefixed = {0xFF, 0xD9, 0xFF, 0xD8};
            prefixed.insert(prefixed.end(), tables.begin(), tables.end());
            prefixed.insert(prefixed.end(), image.begin(), image.end());
            recs.push_back({tag::DefineBitsJPEG2, IdAnd(id++, prefixed)});
            BitWriter w;
            w.UI16(id++);
            // The DefineBitsJPEG3 body holds the 32-bit length of the whole JPEG, the JPEG itself,
            // and then zlib data of one 0x80 byte for each of the 1024 * 768 pixels.
            w.UI32(uint32_t(jpeg.size()));
            w.Bytes(jpeg);
            w.Bytes(Zlib(Bytes(size_t(kSide) * kSide * 3 / 4, 0x80)));
            recs.push_back({tag::DefineBitsJPEG3, w.Take()});
        }
        // All images are defined before a single frame and the End record.
        recs.push_back({tag::ShowFrame, {}});
        recs.push_back({tag::End, {}});
        return BuildMovie(MovieLayout{}, recs);
    }();
    return movie;
}

// The MemorySource reads the static bytes returned by Movie(), which remain valid after it
// returns; the load status is not checked here.
std::unique_ptr<MovieDocument> Load() {
    auto doc = CreateDocument("bench.swf", SourceKind::Swf);
    MemorySource src(Movie().data(), Movie().size());
    LoadDocumentFrom(*doc, src);
    return doc;
}

void BM_ExportEveryImage(benchmark::State& state) {
    auto doc = Load();
    MovieParser& parser = *doc->parser;
    // The argument, kLosslessAsBmp or kLosslessAsPng, chooses how lossless images are written for
    // the whole run.
    parser.losslessImageFormat = static_cast<uint8_t>(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const ImageItem& item : parser.catalog.images) {
            EncodedImage img;
            if (!EncodeImageOf(parser, item.characterId, img)) state.SkipWithError("export failed");
            bytes += int64_t(img.bytes.size());
            benchmark::DoNotOptimize(img.bytes.data());
        }
    }
    // The byte total is of encoded output, summed over all iterations, so the throughput is output
    // bytes per second.
    state.SetBytesProcessed(bytes);
    state.counters["images"] = double(parser.catalog.images.size());
}
BENCHMARK(BM_ExportEveryImage)->Arg(kLosslessAsBmp)->Arg(kLosslessAsPng)->Unit(benchmark::kMillisecond);

// PNG against BMP on the same lossless images, in one run: the time and size
// ratios are what matter, not the absolute figures of a shared machine.
void BM_PngAgainstBmp(benchmark::State& state) {
    auto doc = Load();
    MovieParser& parser = *doc->parser;
    std::vector<uint32_t> lossless;
    // Only the lossless tags are kept, five per round, which gives 20 ids.
    for (const ImageItem& item : parser.catalog.images)
        if (item.tagCode == tag::DefineBitsLossless || item.tagCode == tag::DefineBitsLossless2)
            lossless.push_back(item.characterId);
    double seconds[2] = {0, 0};
    int64_t bytes[2] = {0, 0};
    for (auto _ : state) {
        // Each iteration runs BMP and then PNG over the same images, changing the shared parser's
        // format setting before each pass, so both see the same conditions.
        for (int pass = 0; pass < 2; ++pass) {
            parser.losslessImageFormat = pass == 0 ? kLosslessAsBmp : kLosslessAsPng;
            const auto start = std::chrono::steady_clock::now();
            for (uint32_t id : lossless) {
                EncodedImage img;
                if (!EncodeImageOf(parser, id, img)) state.SkipWithError("export failed");
                bytes[pass] += int64_t(img.bytes.size());
                benchmark::DoNotOptimize(img.bytes.data());
            }
            seconds[pass] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // Each ratio is 0 if its BMP denominator is 0, which avoids dividing by zero.
    state.counters["png_time_over_bmp"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.counters["png_size_over_bmp"] = bytes[0] > 0 ? double(bytes[1]) / double(bytes[0]) : 0;
    state.counters["images"] = double(lossless.size());
}
BENCHMARK(BM_PngAgainstBmp)->Unit(benchmark::kMillisecond);

// Decodes each image to RGBA pixels without encoding it, which separates decode cost from the
// export figures above.
void BM_DecodeEveryImage(benchmark::State& state) {
    auto doc = Load();
    const MovieParser& parser = *doc->parser;
    for (auto _ : state) {
        for (const ImageItem& item : parser.catalog.images) {
            RgbaImage pixels;
            if (!DecodeImageOf(parser, item.characterId, pixels)) state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(pixels.pixels.data());
        }
    }
}
BENCHMARK(BM_DecodeEveryImage)->Unit(benchmark::kMillisecond);

} // namespace

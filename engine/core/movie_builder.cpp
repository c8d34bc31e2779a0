/*
 * Builds movie files from records. Records are framed with tag headers and placed after the frame
 * header, and the result gets the 8-byte file header whose first byte names the compression.
 * Deflate and LzmaPack compress the body for the 'C' and 'Z' forms and throw std::runtime_error on
 * failure. BuildProjector appends a movie to an executable stub, followed by a marker and a length
 * trailer.
 */
#include "engine/core/movie_builder.h"

#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

#include "engine/core/bit_writer.h"
#include "engine/core/movie_header.h"
#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

// Stores x little-endian at v[at..at+3]; those bytes must already exist.
void PutLE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
    // compressBound gives a worst-case size, and compress2 shrinks size to the number of bytes
    // produced.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// Raw LZMA1 stream with its 5 property bytes, as 'Z' movies store it.
std::vector<uint8_t> LzmaPack(const std::vector<uint8_t>& in) {
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    lzma_stream zs = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&zs, &opt) != LZMA_OK) throw std::runtime_error("lzma encoder failed");
    // If the output outgrows this buffer, lzma_code does not return LZMA_STREAM_END and the
    // function throws.
    std::vector<uint8_t> out(in.size() + in.size() / 2 + 1024);
    zs.next_in = in.data();
    zs.avail_in = in.size();
    zs.next_out = out.data();
    zs.avail_out = out.size();
    lzma_ret rc = lzma_code(&zs, LZMA_FINISH);
    size_t produced = out.size() - zs.avail_out;
    lzma_end(&zs);
    if (rc != LZMA_STREAM_END) throw std::runtime_error("lzma compression failed");
    out.resize(produced);
    // The .lzma header is 5 property bytes and an 8-byte size; movies keep only the properties.
    std::vector<uint8_t> packed(out.begin(), out.begin() + 5);
    // Bytes 5 to 12 (the 8-byte size) are skipped; the rest is the compressed data.
    packed.insert(packed.end(), out.begin() + 13, out.end());
    return packed;
}

} // namespace

std::vector<uint8_t> EncodeRecords(const std::vector<RawRecord>& records) {
    BitWriter w;
    for (const RawRecord& r : records) {
        // Each body size is cast to 32 bits for its header.
        WriteTagHeader(w, r.code, static_cast<uint32_t>(r.body.size()));
        w.Bytes(r.body);
    }
    return w.Take();
}

// The child records follow the id and frame count directly, with no count or End record added.
std::vector<uint8_t> EncodeSpriteBody(uint16_t id, uint16_t frameCount, const std::vector<RawRecord>& children) {
    BitWriter w;
    w.UI16(id);
    w.UI16(frameCount);
    w.Bytes(EncodeRecords(children));
    return w.Take();
}

std::vector<uint8_t> BuildMovie(const MovieLayout& layout, const std::vector<uint8_t>& recordBytes,
                                Compression compression) {
    BitWriter w;
    WriteRect(w, layout.frameSize);
    w.UI16(layout.frameRate);
    w.UI16(layout.frameCount);
    w.Bytes(recordBytes);
    std::vector<uint8_t> body = w.Take();

    // The stored length is the uncompressed size plus the 8-byte header, whichever compression
    // follows.
    const uint32_t fileLength = static_cast<uint32_t>(body.size() + 8);
    std::vector<uint8_t> out{0, 'W', 'S', layout.version, 0, 0, 0, 0};
    PutLE32(out, 4, fileLength);
    switch (compression) {
        case Compression::None:
            out[0] = 'F';
            out.insert(out.end(), body.begin(), body.end());
            break;
        case Compression::Zlib: {
            out[0] = 'C';
            std::vector<uint8_t> packed = Deflate(body);
            out.insert(out.end(), packed.begin(), packed.end());
            break;
        }
        case Compression::Lzma: {
            out[0] = 'Z';
            std::vector<uint8_t> packed = LzmaPack(body);
            // The 'Z' header is 12 bytes. Its 4-byte field at offset 8 holds the packed size less
            // the 5 property bytes, so 105 packed bytes give 100.
            out.resize(12);
            PutLE32(out, 8, static_cast<uint32_t>(packed.size() - 5));
            out.insert(out.end(), packed.begin(), packed.end());
            break;
        }
    }
    return out;
}

std::vector<uint8_t> BuildMovie(const MovieLayout& layout, const std::vector<RawRecord>& records,
                                Compression compression) {
    return BuildMovie(layout, EncodeRecords(records), compression);
}

std::vector<uint8_t> BuildProjector(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& movie) {
    std::vector<uint8_t> out(stub);
    out.insert(out.end(), movie.begin(), movie.end());
    // For a 1000-byte movie the output ends with the marker, then E8 03 00 00.
    out.insert(out.end(), kProjectorMarker, kProjectorMarker + 4);
    out.resize(out.size() + 4);
    PutLE32(out, out.size() - 4, static_cast<uint32_t>(movie.size()));
    return out;
}

} // namespace tarnel

/*
 * Finds a movie inside a file, either a whole SWF or a projector whose last 8 bytes are a marker
 * and the movie's length, and brings it into memory as a MovieImage: the 8 header bytes as read,
 * then the body uncompressed. CheckFileKind sniffs a source without loading it. LocateSwf gives
 * the movie's offset and stored size, and LoadMovieImage builds on it: it checks the header
 * against the LoadLimits, then inflates a 'C' body through InflateAppend, decodes a 'Z' body as
 * LZMA, or copies any other body as it is. ReadFrameHeader parses the start of the body, and
 * ReadHeaderInfo chains a prefix-only load, the frame header and a record walk to fill a
 * MovieHeaderInfo.
 */
#include "engine/core/movie_file.h"

#include <cstdio>

#include <algorithm>
#include <new>
#include <sys/stat.h>

#include "engine/core/decompress.h"
#include "engine/core/error_codes.h"
#include "engine/core/record_cursor.h"

namespace tarnel {
namespace {

// Little-endian: bytes 0x10 0x02 0x00 0x00 give 0x0210 = 528.
uint32_t ReadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Only the second and third bytes are compared, so any compression byte (first) and any version
// (fourth) pass.
bool HasSignature(const uint8_t* h) { return h[1] == 'W' && h[2] == 'S'; }

// Body bytes a header read brings in: the frame header and the first records,
// where the background colour stands in real movies.
constexpr uint64_t kHeaderReadBytes = uint64_t{1} << 20;

// Header, the smallest frame rectangle (one byte), frame rate and count: the
// smallest well-formed movie. A file shorter than its header says is left to
// the truncation rules.
constexpr uint32_t kSmallestFileLength = 13;

} // namespace

bool PathFolderExists(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true; // relative to the current folder
    std::string folder = path.substr(0, slash);
    if (folder.empty()) return true; // the root
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns 1 when the source starts with the signature and a declared length above 8. Otherwise it
// returns 2 when the last 4 bytes give a length len above 8 that fits with the 8-byte trailer and
// the bytes at size - len - 8 carry the signature, for example size 1000 and len 400 look at
// offset 592. Any short read gives 0.
int CheckFileKind(const ByteSource& src) {
    uint8_t h[8];
    if (src.ReadAt(0, h, 8) < 8) return 0;
    if (HasSignature(h) && ReadLE32(h + 4) > 8) return 1;
    const uint64_t size = src.Size();
    uint8_t tail[4];
    if (size < 4 || src.ReadAt(size - 4, tail, 4) < 4) return 0;
    const uint64_t len = ReadLE32(tail);
    // A length of 8 or less cannot hold even the header, and one that does not fit with the
    // trailer would start before the file.
    if (len <= 8 || len + kProjectorTrailerSize > size) return 0;
    if (src.ReadAt(size - len - kProjectorTrailerSize, h, 8) < 8) return 0;
    return HasSignature(h) ? 2 : 0;
}

int CheckFileKind(const std::string& path, int* errorCode) {
    // Reset first, so that a missing file or a non-movie leaves None and only a missing folder
    // sets a code.
    if (errorCode) *errorCode = errc::None;
    if (!PathFolderExists(path)) {
        if (errorCode) *errorCode = errc::FolderMissing;
        return 0;
    }
    auto src = FileSource::Open(path);
    return src ? CheckFileKind(*src) : 0;
}

// For a projector only the trailing length is read; the marker bytes before it are not compared
// here.
Status LocateSwf(const ByteSource& src, SourceKind kind, SwfLocation& out) {
    const uint64_t size = src.Size();
    if (kind == SourceKind::Swf) {
        out = {0, size};
        return Status::Ok();
    }
    uint8_t tail[4];
    if (size < 4 || src.ReadAt(size - 4, tail, 4) < 4)
        return Status::Fail("the projector trailer cannot be read", errc::BadMovie);
    const uint64_t len = ReadLE32(tail);
    if (len <= 8)
        return Status::Fail(
            "the projector trailer gives a movie length of " + std::to_string(len) + " (must be greater than 8)",
            errc::BadMovie);
    if (len + kProjectorTrailerSize > size)
        return Status::Fail("the projector trailer points outside the file", errc::BadMovie);
    // Size 1000 with len 400 gives offset 592 and storedSize 400: the movie ends right before the
    // 8-byte trailer.
    out = {size - len - kProjectorTrailerSize, len};
    return Status::Ok();
}

namespace {

std::string Megabytes(uint64_t bytes) {
    char text[32];
    // Divides by 2^20, so 536870912 bytes prints as "512.0 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

} // namespace

Status LoadMovieImage(const ByteSource& src, SourceKind kind, MovieImage& out, const LoadLimits& limits) {
    // Cleared first so that every failure path leaves an empty image rather than a partial one.
    out = MovieImage{};
    SwfLocation loc;
    if (Status st = LocateSwf(src, kind, loc); !st) return st;

    uint8_t h[8];
    if (loc.storedSize < 8 || src.ReadAt(loc.offset, h, 8) < 8) return Status::Fail("the movie header cannot be read");
    const uint32_t fileLength = ReadLE32(h + 4);
    // fileLength counts the 8 header bytes too; it is checked before the signature, so a short
    // length is reported first.
    if (fileLength < kSmallestFileLength)
        return Status::Fail("the header's file length " + std::to_string(fileLength) +
                            " is below the smallest movie (13 bytes)");
    if (!HasSignature(h)) return Status::Fail("not a movie: no \"WS\" signature", errc::BadMovie);

    // At least 5, since fileLength is at least 13 here.
    const uint64_t bodySize = fileLength - 8ull;
    const uint64_t stored = loc.storedSize - 8;
    const bool packedBody = h[0] == 'C' || h[0] == 'Z';
    // With the default UINT64_MAX this is never true; only header reads ask for a prefix.
    const bool prefix = limits.prefixBytes < bodySize;
    const uint64_t wanted = prefix ? limits.prefixBytes : bodySize;
    // A plain body holds what the file holds; a packed one what it declares.
    const uint64_t holds = packedBody ? wanted : std::min(wanted, stored);
    // Checked before any allocation or decoding, so an oversized declaration costs nothing.
    if (holds > limits.maxBodyBytes)
        return Status::Fail(
            "the movie's body of " + Megabytes(holds) + " is over the limit of " + Megabytes(limits.maxBodyBytes),
            errc::BodyTooLarge);
    const InflateControl control{limits.cancel, prefix};
    try {
        if (packedBody) {
            // Full 'C' loads are refused when even the stored bytes at their best could not
            // inflate to the declared size. Prefix reads skip this test, and 'Z' bodies are not
            // tested here.
            if (h[0] == 'C' && !prefix && bodySize > MaxInflatedSize(stored))
                return Status::Fail("the compressed body is far too small for the header's file length");
            // The packed bytes in place when the source is memory, else a copy.
            std::vector<uint8_t> copy;
            // View gives null when the source cannot expose its bytes in memory; the copy then
            // serves the decoder.
            const uint8_t* packed = src.View(loc.offset + 8, static_cast<size_t>(stored));
            if (!packed) {
                copy.resize(static_cast<size_t>(stored));
                if (src.ReadAt(loc.offset + 8, copy.data(), copy.size()) < copy.size())
                    return Status::Fail("the compressed body cannot be read whole");
                packed = copy.data();
            }
            // The decoders append after these 8 bytes, so the image keeps the header exactly as
            // read.
            out.bytes.assign(h, h + 8);
            std::string why;
            bool ok = false;
            if (h[0] == 'C') {
                ok = InflateAppend(packed, static_cast<size_t>(stored), wanted, out.bytes, why, control);
            } else if (stored < 4 + 5) {
                why = "the LZMA body is cut short";
            } else {
                // 'Z': UI32 packed length, then 5 property bytes and the LZMA stream.
                ok = DecodeSwfLzma(packed + 4, static_cast<size_t>(stored) - 4, wanted, out.bytes, why, control);
            }
            if (!ok) {
                // Drops any partly decoded bytes so that the failed image is empty.
                out = MovieImage{};
                return Status::Fail(why);
            }
        } else {
            // Stored plain (any signature byte other than 'C' or 'Z').
            const uint64_t avail = std::min(wanted, stored);
            // Room for the header and the bytes asked for, then trimmed to what the read returned:
            // wanted 5000 with only 3000 readable leaves a body of 3000 and shortRead set.
            out.bytes.resize(static_cast<size_t>(8 + avail));
            std::copy(h, h + 8, out.bytes.begin());
            size_t got = src.ReadAt(loc.offset + 8, out.bytes.data() + 8, static_cast<size_t>(avail));
            out.bytes.resize(8 + got);
            out.shortRead = got < wanted;
        }
        // A prefix image is marked short even when it was read whole, because it is not the
        // complete movie.
        if (prefix) out.shortRead = true;
    } catch (const std::bad_alloc&) {
        out = MovieImage{};
        return Status::Fail("not enough memory to hold the movie");
    }
    // Filled only after success, so a failed load keeps them at zero.
    out.signature = static_cast<char>(h[0]);
    out.version = h[3];
    out.fileLength = fileLength;
    return Status::Ok();
}

Status LoadMovieImage(const std::string& path, SourceKind kind, MovieImage& out, const LoadLimits& limits) {
    auto src = FileSource::Open(path);
    if (!src) return Status::Fail("cannot open the file for reading");
    return LoadMovieImage(*src, kind, out, limits);
}

// The rectangle is bit-packed; the reader is aligned after the rate and count, and overrun is
// tested once for all four reads. firstRecordOffset is where the record walk starts.
Status ReadFrameHeader(const MovieImage& image, FrameHeader& out) {
    BitReader r(image.Body(), image.BodySize());
    ReadRect(r, out.frameSize);
    out.frameRate = r.UI16();
    out.frameCount = r.UI16();
    r.Align();
    if (r.Overrun()) return Status::Fail("the body is too short for the frame header");
    out.firstRecordOffset = r.BytePos();
    return Status::Ok();
}

Status ReadHeaderInfo(const ByteSource& src, SourceKind kind, MovieHeaderInfo& out) {
    out = MovieHeaderInfo{};
    MovieImage image;
    // The header and the first records are all it reads: the size of the
    // body never matters here.
    LoadLimits limits;
    // 1 MiB keeps huge bodies cheap, and since a packed body then holds at most this much, the
    // body limit never trips.
    limits.prefixBytes = kHeaderReadBytes;
    if (Status st = LoadMovieImage(src, kind, image, limits); !st) return st;
    FrameHeader fh;
    if (Status st = ReadFrameHeader(image, fh); !st) return st;

    out.version = image.version;
    out.signature = image.signature;
    // Lower-case 'c' also counts as compressed here.
    out.isCompressed = image.signature == 'C' || image.signature == 'c' || image.signature == 'Z';
    out.fileLength = image.fileLength;
    // Stored in twentieths of a pixel; integer division truncates, so 11000 gives 550 and 11019
    // also gives 550.
    out.xmin = fh.frameSize.xmin / 20;
    out.xmax = fh.frameSize.xmax / 20;
    out.ymin = fh.frameSize.ymin / 20;
    out.ymax = fh.frameSize.ymax / 20;
    // The 8.8 fixed-point value 0x1800 = 6144 divided by 256 gives 24.0.
    out.frameRate = static_cast<float>(fh.frameRate / 256.0);
    out.frameCount = fh.frameCount;

    // Bounded by the body's size, so in a prefix image the walk stops at the cut. With no
    // qualifying record the colour stays 0, 0, 0.
    RecordCursor cursor(image.Body(), fh.firstRecordOffset, image.BodySize());
    RecordSpan rec;
    while (cursor.Next(rec)) {
        // Records with fewer than 3 body bytes are passed over, and only the first match is used.
        if (rec.header.code == tag::SetBackgroundColor && rec.header.length >= 3) {
            const uint8_t* p = image.Body() + rec.BodyOffset();
            out.backgroundR = p[0];
            out.backgroundG = p[1];
            out.backgroundB = p[2];
            break;
        }
    }
    return Status::Ok();
}

Status ReadHeaderInfo(const std::string& path, SourceKind kind, MovieHeaderInfo& out) {
    auto src = FileSource::Open(path);
    if (!src) return Status::Fail("cannot open the file for reading");
    return ReadHeaderInfo(*src, kind, out);
}

} // namespace tarnel

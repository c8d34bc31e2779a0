#pragma once
// Finding a movie in a file (plain SWF or projector), checking it, and
// bringing its body into memory uncompressed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/byte_source.h"
#include "engine/core/event_channel.h"
#include "engine/core/geometry.h"
#include "engine/core/movie_header.h"
#include "engine/core/result.h"

namespace tarnel {

// The folder that should hold path exists (empty folder part = current folder).
bool PathFolderExists(const std::string& path);

// 0 not a movie, 1 SWF file, 2 projector. errorCode receives 13 when the
// folder of the path does not exist.
int CheckFileKind(const std::string& path, int* errorCode = nullptr);
int CheckFileKind(const ByteSource& src);

// Where the SWF lies inside a source.
struct SwfLocation {
    uint64_t offset = 0;
    uint64_t storedSize = 0;
};
Status LocateSwf(const ByteSource& src, SourceKind kind, SwfLocation& out);

// The movie as the engine holds it: the 8 header bytes exactly as read (the
// signature byte is kept), followed by the uncompressed body.
struct MovieImage {
    std::vector<uint8_t> bytes;
    char signature = 0;
    uint8_t version = 0;
    uint32_t fileLength = 0;
    // A plain movie whose file ends before its declared length keeps only
    // the bytes that exist; the tag walk then reports where it was cut.
    bool shortRead = false;

    const uint8_t* Body() const { return bytes.data() + 8; }
    size_t BodySize() const { return bytes.size() < 8 ? 0 : bytes.size() - 8; }
};

// The most a movie body may take once inflated unless the host says
// otherwise: far above real movies, far below what a decompression bomb asks.
constexpr uint64_t kDefaultMaxBodyBytes = uint64_t{512} << 20;

struct LoadLimits {
    // A body declaring more fails at once (error 31), before anything is inflated.
    uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Asked between inflate steps; a stop request fails the load as "cancelled".
    const EventChannel* cancel = nullptr;
    // Header reads: only this many body bytes are brought in (the image is
    // then a prefix of the movie and shortRead is set when it is cut).
    uint64_t prefixBytes = UINT64_MAX;
};

Status LoadMovieImage(const ByteSource& src, SourceKind kind, MovieImage& out, const LoadLimits& limits = {});
Status LoadMovieImage(const std::string& path, SourceKind kind, MovieImage& out, const LoadLimits& limits = {});

// The frame header at the start of the body.
struct FrameHeader {
    Rect frameSize;
    uint16_t frameRate = 0; // 8.8
    uint16_t frameCount = 0;
    size_t firstRecordOffset = 0; // in the body
};
Status ReadFrameHeader(const MovieImage& image, FrameHeader& out);

// Header-only read: loads the movie, reads the frame header and walks record
// headers to the first SetBackgroundColor (or End).
Status ReadHeaderInfo(const ByteSource& src, SourceKind kind, MovieHeaderInfo& out);
Status ReadHeaderInfo(const std::string& path, SourceKind kind, MovieHeaderInfo& out);

} // namespace tarnel

#pragma once
// One opened movie: its path and kind, and the parser that holds its image.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/bit_reader.h"
#include "engine/core/catalog.h"
#include "engine/core/event_channel.h"
#include "engine/core/movie_file.h"
#include "engine/core/record_cursor.h"

namespace tarnel {

struct MovieParser {
    MovieImage image;
    FrameHeader frame; // live frame header; the setters change it
    BitReader reader;  // over image.Body()
    bool loaded = false;
    int32_t topLevelTagCount = 0;
    // How the main timeline walk ended and where (image offset).
    WalkStop walkStop = WalkStop::End;
    size_t walkStopOffset = 0;
    // Body offset of the first SetBackgroundColor record's body, if any.
    std::optional<size_t> backgroundBody;
    // Records, character table and item lists (filled by the walk).
    Catalog catalog;
    // Lossless image format an image export writes (0 bmp, 1 pcx, 2 png).
    uint8_t losslessImageFormat = 0;

    void Reset() { *this = MovieParser{}; }
};

struct MovieDocument {
    std::string path;
    SourceKind kind = SourceKind::Swf;
    bool fileExists = false;
    std::string shortName; // base name and extension, set after a load
    int32_t tagCount = 0;
    std::atomic<bool> modified{false};
    std::atomic<bool> ready{false};
    // The most the movie's body may take once inflated (error 31 above it).
    uint64_t maxBodyBytes = kDefaultMaxBodyBytes;
    std::unique_ptr<MovieParser> parser = std::make_unique<MovieParser>();
};

// Creates a document for a path; reads nothing from the file.
std::unique_ptr<MovieDocument> CreateDocument(const std::string& path, SourceKind kind);

// Loads the movie image and walks the main timeline. A document that is
// already loaded succeeds at once.
// Progress and cancellation travel through `events` when given; DoABC blocks
// become script items through `abcScripts` when given.
Status LoadDocument(MovieDocument& doc, EventChannel* events = nullptr, AbcScriptLister abcScripts = nullptr);
Status LoadDocumentFrom(MovieDocument& doc, const ByteSource& src, EventChannel* events = nullptr,
                        AbcScriptLister abcScripts = nullptr);
// Whether the last walk was stopped by a cancellation.
inline bool WalkCancelled(const MovieParser& p) { return p.walkStop == WalkStop::Cancelled; }

// Live header of a loaded movie (pixels, frames per second).
MovieHeaderInfo GetHeader(const MovieParser& parser);
// Writes frame rectangle, frame rate and background colour back; marks the
// document modified. Frame count and the other fields are not written.
void SetHeader(MovieDocument& doc, const MovieHeaderInfo& info);
void SetMovieWidth(MovieDocument& doc, int32_t width);
void SetMovieHeight(MovieDocument& doc, int32_t height);
// Colour as 0x00BBGGRR.
void SetMovieBackground(MovieDocument& doc, uint32_t oleColor);
void SetMovieFrameRate(MovieDocument& doc, double rate);

} // namespace tarnel

#pragma once
// Reads one movie file into its index row through the engine object
// (Tarnel.FlashMain): header, item lists with the hashes of their exported
// bytes, decompiled scripts and the calls found in them. A movie that cannot
// be read still gives a row, with its error.
//
// `factory`: the engine's class factory when the host loaded the server
// itself (the Python module); null to create it by its ProgID.
#include <memory>
#include <string>

#include "index/movie_row.h"
#include "platform/class_factory.h"

namespace tarnel::cli {
class EngineClient;
}

namespace tarnel::index {

// Whether a file is a movie by its content (SWF signature or projector
// trailer), as the engine decides.
bool IsMovieFile(const std::string& path, IClassFactory* factory = nullptr);
// The same with an engine object the caller keeps for many files.
bool IsMovieFile(cli::EngineClient& engine, const std::string& path);

// The whole row. Exported bytes go through a private temporary folder
// removed afterwards.
MovieRow ReadMovieRow(const std::string& path, IClassFactory* factory = nullptr);

// Rows of one movie after another in one engine object, made on first use
// (a reader process saves the object's start and end for every movie). Used
// on the thread that made it.
class MovieReader {
public:
    explicit MovieReader(IClassFactory* factory = nullptr);
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // Makes the engine object now rather than for the first movie; a
    // failure is said in the rows.
    void Start();
    // As ReadMovieRow.
    MovieRow Read(const std::string& path);

private:
    IClassFactory* factory_ = nullptr;
    std::unique_ptr<cli::EngineClient> engine_;
    bool used_ = false; // a movie was opened before
};

// A movie open in its own engine object, on the thread that opened it.
class MovieSession {
public:
    // Throws cli::CommandError saying why the movie cannot be opened.
    MovieSession(const std::string& path, IClassFactory* factory);
    // The same in an engine object the caller made.
    MovieSession(const std::string& path, std::unique_ptr<cli::EngineClient> engine);
    ~MovieSession();
    MovieSession(const MovieSession&) = delete;
    MovieSession& operator=(const MovieSession&) = delete;

    // The header fields, items, scripts and calls of the row; asset hashes
    // when asked (they cost an export of each image, sound, video and font).
    void Fill(MovieRow& row, bool assetHashes);
    // Writes one item of a list (image, sound, video, font, ..., as in the
    // item rows; index from 0) in its kind's format: images as stored,
    // sounds by the extension, videos as FLV, every other kind as a
    // single-item SWF. False with *error when it could not be written.
    bool Export(const std::string& kind, int index, const std::string& out, std::string* error);
    // Every item into a folder per kind, as tarnel export does.
    bool ExportAll(const std::string& folder, std::string* error);

private:
    std::unique_ptr<cli::EngineClient> engine_;
    std::string path_;
};

} // namespace tarnel::index

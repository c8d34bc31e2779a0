#pragma once
// The collection index in SQLite: movies by the SHA-256 of their bytes, the
// paths they were found at, their items, scripts (with a full-text index)
// and calls. Every statement is prepared with bound values. One object is
// one connection; its calls are serialised, so threads may share it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "index/movie_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarnel::index {

// The layout this program reads and writes; see the README's schema section.
inline constexpr int kSchemaVersion = 1;

struct ScriptHit {
    std::string path, script;
    int64_t line = 0; // from 1
    std::string text; // the line
};
struct AssetHit {
    std::string path, kind, record, name;
    int64_t id = 0;
};
struct CallHit {
    std::string path, script, function, argument;
    int64_t line = 0;
};

class IndexDb {
public:
    // Scanning opens or creates the file; searching only reads it and
    // neither creates nor changes anything (the file may be read-only).
    enum class Access { ReadWrite, ReadOnly };
    // A file of another schema version, or no index at all, is refused.
    // Errors as text in *error.
    static std::unique_ptr<IndexDb> Open(const std::string& file, std::string* error,
                                         Access access = Access::ReadWrite);
    ~IndexDb();
    IndexDb(const IndexDb&) = delete;
    IndexDb& operator=(const IndexDb&) = delete;

    // Whether this path was indexed with this size and modification time.
    // This and HasMovie ask a second connection of their own: with the
    // write-ahead log they see every committed transaction and neither waits
    // for the writer nor holds it up.
    bool KnownPath(const std::string& path, int64_t size, int64_t mtime);
    // Whether a movie with these bytes is indexed.
    bool HasMovie(const std::string& sha256);
    // Whether a movie with these bytes is indexed; if so, records the path
    // (its own transaction) and returns true.
    bool AddPathIfKnown(const std::string& sha256, const std::string& path, int64_t size, int64_t mtime);
    // The movie with its path in one transaction; a movie already there
    // (same bytes) only gains the path. Returns false with *error on failure.
    bool AddMovie(const MovieRow& row, bool* added, std::string* error);

    // One entry of a batch: a movie with its path as AddMovie takes it, or
    // only a further path of a movie (sha256, path, fileSize and mtime set)
    // that is either indexed or earlier in the same batch.
    struct Write {
        MovieRow row;
        bool pathOnly = false;
        bool added = false; // out: the movie was new
    };
    // Every entry in one transaction (one commit and one full-text flush for
    // all); nothing of it is kept when it returns false with *error.
    bool AddBatch(std::vector<Write>& batch, std::string* error);

    // Full-text search of the scripts (FTS5 query syntax); each matching line.
    bool SearchScripts(const std::string& query, std::vector<ScriptHit>* hits, std::string* error);
    // Items whose exported bytes have this hash.
    std::vector<AssetHit> FindAsset(const std::string& sha256);
    // Calls whose argument or function contains the text (case-insensitive).
    std::vector<CallHit> FindCalls(const std::string& text);

    int64_t MovieCount();

private:
    IndexDb(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}
    bool Exec(const char* sql, std::string* error);
    bool InsertMovie(const MovieRow& row, int64_t* movieId, std::string* error);
    bool InsertPath(int64_t movieId, const MovieRow& row, std::string* error);
    bool AddEntry(Write& entry, std::string* error);
    std::optional<int64_t> MovieId(const std::string& sha256);
    using Kept = std::unordered_map<std::string, sqlite3_stmt*>;
    // The statement of this text, prepared on first use and kept with the
    // connection (a scan runs the same few thousands of times).
    static sqlite3_stmt* Prepared(sqlite3* db, Kept& kept, const char* sql);
    sqlite3_stmt* Prepared(const char* sql) { return Prepared(db_, prepared_, sql); }
    // The lookup connection, opened on first use; null when it cannot be.
    sqlite3* Lookup();

    sqlite3* db_;
    const std::string file_;
    std::mutex mutex_;
    Kept prepared_;
    std::mutex lookupMutex_;
    sqlite3* lookup_ = nullptr;
    Kept lookupPrepared_;
};

} // namespace tarnel::index

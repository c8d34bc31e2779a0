/*
 * Stores an index of movies in SQLite: each movie's header facts with its items, scripts, found
 * calls and the file paths where it was seen. Open creates the schema in an empty file, or checks
 * the stored schema version. Writes go in batches, each as one transaction under mutex_, and reuse
 * kept prepared statements. Path and hash lookups use a second, read-only connection opened lazily
 * under lookupMutex_, so they do not wait on the write lock. Searches run against the main
 * connection and return plain hit rows.
 */
#include "index/index_db.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace tarnel::index {
namespace {

// scripts_fts is an external-content FTS5 table over scripts, so its rows must be inserted by hand
// with the same rowid as the script.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE movies(
  id INTEGER PRIMARY KEY, sha256 TEXT NOT NULL UNIQUE, file_size INTEGER NOT NULL, source TEXT NOT NULL,
  body_size INTEGER NOT NULL, version INTEGER NOT NULL, compression TEXT NOT NULL, width INTEGER NOT NULL,
  height INTEGER NOT NULL, frame_rate REAL NOT NULL, frame_count INTEGER NOT NULL, as_version INTEGER NOT NULL,
  error TEXT);
CREATE TABLE paths(
  path TEXT PRIMARY KEY, movie INTEGER NOT NULL REFERENCES movies(id), file_size INTEGER NOT NULL,
  mtime INTEGER NOT NULL);
CREATE INDEX paths_movie ON paths(movie);
CREATE TABLE items(
  movie INTEGER NOT NULL REFERENCES movies(id), kind TEXT NOT NULL, id INTEGER NOT NULL, record TEXT NOT NULL,
  name TEXT NOT NULL, size INTEGER NOT NULL, sha256 TEXT);
CREATE INDEX items_movie ON items(movie);
CREATE INDEX items_sha256 ON items(sha256);
CREATE TABLE scripts(
  id INTEGER PRIMARY KEY, movie INTEGER NOT NULL REFERENCES movies(id), list_index INTEGER NOT NULL,
  name TEXT NOT NULL, owner_type INTEGER NOT NULL, owner_id INTEGER NOT NULL, text TEXT NOT NULL);
CREATE INDEX scripts_movie ON scripts(movie);
CREATE VIRTUAL TABLE scripts_fts USING fts5(text, content='scripts', content_rowid='id');
CREATE TABLE calls(
  movie INTEGER NOT NULL REFERENCES movies(id), script INTEGER NOT NULL REFERENCES scripts(id),
  function TEXT NOT NULL, argument TEXT NOT NULL, line INTEGER NOT NULL);
CREATE INDEX calls_movie ON calls(movie);
)sql";

// One prepared statement; values are bound, never spliced into the text.
// Made for one use, or borrowed from the connection's kept statements (then
// reset and unbound afterwards instead of finalised).
class Stmt {
public:
    // A failed prepare leaves ok_ false, so Step answers SQLITE_ERROR and Run false.
    Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    // A null kept statement, from a failed prepare, is kept_ but not ok_, and the destructor then
    // has nothing to reset.
    explicit Stmt(sqlite3_stmt* kept) : stmt_(kept), ok_(kept != nullptr), kept_(true) {}
    ~Stmt() {
        if (!kept_) {
            // Owned statements are finalised; kept ones are reset and unbound so the next borrower
            // starts with no leftover row or values.
            sqlite3_finalize(stmt_);
        } else if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Ok() const { return ok_; }
    Stmt& Bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Stmt& Bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Stmt& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so v may end before the statement runs.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& BindOptional(int i, const std::optional<std::string>& v) {
        if (v) return Bind(i, *v);
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // The length comes from sqlite3_column_bytes, so text with embedded NUL bytes is kept
        // whole; a NULL column gives an empty string.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
    bool kept_ = false;
};

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes of 0x80 and above, which std::tolower leaves
    // unchanged, so only ASCII letters change case.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The words of an FTS5 query that a matching line holds (operators and
// column filters left out), lower case.
std::vector<std::string> QueryWords(const std::string& query) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        // Operators are dropped only when written in upper case, since the test runs before
        // lowering; "and" stays a word.
        if (!word.empty() && word != "AND" && word != "OR" && word != "NOT" && word != "NEAR")
            words.push_back(Lower(word));
        word.clear();
    };
    for (char c : query) {
        // Bytes of 0x80 and above count as word bytes, so multi-byte UTF-8 letters stay in their
        // word. For example, "foo AND bar*" gives the words foo and bar.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) word += c;
        else flush();
    }
    flush();
    return words;
}

} // namespace

std::unique_ptr<IndexDb> IndexDb::Open(const std::string& file, std::string* error, Access access) {
    sqlite3* db = nullptr;
    const bool writing = access == Access::ReadWrite;
    const int flags =
        (writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        *error = file + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<IndexDb> index(new IndexDb(db, file));
    // For up to ten seconds, a locked database is retried instead of failing at once.
    sqlite3_busy_timeout(db, 10000);
    // Each movie is its own transaction; the write-ahead log keeps those cheap.
    if (writing && !index->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error))
        return nullptr;
    // A file that is not a database fails here, at the first read, rather than at open.
    Stmt tables(db, "SELECT count(*) FROM sqlite_master");
    if (tables.Step() != SQLITE_ROW) {
        *error = file + ": not an SQLite database";
        return nullptr;
    }
    // No tables at all means a new file. The schema and its version row are written in one
    // transaction, and a read-only open refuses the file.
    if (tables.Int(0) == 0) {
        if (!writing) {
            *error = file + ": not a tarnel index";
            return nullptr;
        }
        if (!index->Exec("BEGIN", error) || !index->Exec(kSchema, error)) return nullptr;
        Stmt version(db, "INSERT INTO meta(key, value) VALUES('schema_version', ?)");
        if (!version.Bind(1, std::to_string(kSchemaVersion)).Run() || !index->Exec("COMMIT", error)) {
            *error = file + ": the index cannot be created";
            return nullptr;
        }
        return index;
    }
    Stmt version(db, "SELECT value FROM meta WHERE key = 'schema_version'");
    if (version.Step() != SQLITE_ROW) {
        *error = file + ": not a tarnel index";
        return nullptr;
    }
    // Versions are compared as text, so any other stored version refuses the file and the message
    // names both versions.
    if (version.Text(0) != std::to_string(kSchemaVersion)) {
        *error = file + ": index schema version " + version.Text(0) + ", this program reads version " +
                 std::to_string(kSchemaVersion);
        return nullptr;
    }
    return index;
}

IndexDb::~IndexDb() {
    // Each connection's statements are finalised before it is closed, since SQLite will not close
    // a connection with open statements.
    for (auto& [sql, stmt] : lookupPrepared_) sqlite3_finalize(stmt);
    sqlite3_close(lookup_);
    for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* IndexDb::Prepared(sqlite3* db, Kept& kept, const char* sql) {
    if (!db) return nullptr;
    auto [it, fresh] = kept.try_emplace(sql, nullptr);
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused for long. A failed
    // prepare is removed from the map, so the next call tries again, and the caller gets null.
    if (fresh && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &it->second, nullptr) != SQLITE_OK) {
        sqlite3_finalize(it->second);
        kept.erase(it);
        return nullptr;
    }
    return it->second;
}

sqlite3* IndexDb::Lookup() {
    if (lookup_) return lookup_;
    sqlite3* db = nullptr;
    // NOMUTEX suffices because every use of this connection shown here happens under lookupMutex_.
    // On failure nullptr is returned and a later call tries again.
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    lookup_ = db;
    return lookup_;
}

bool IndexDb::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // A null error is allowed, as the ROLLBACK calls do, and the message is then only freed.
    if (error) *error = message ? message : "SQLite error";
    sqlite3_free(message);
    return false;
}

bool IndexDb::KnownPath(const std::string& path, int64_t size, int64_t mtime) {
    std::lock_guard lock(lookupMutex_);
    // A path counts as known only with the same size and modification time, so a changed file at
    // the same path is not known.
    Stmt s(Prepared(Lookup(), lookupPrepared_, "SELECT 1 FROM paths WHERE path = ? AND file_size = ? AND mtime = ?"));
    s.Bind(1, path).Bind(2, size).Bind(3, mtime);
    return s.Step() == SQLITE_ROW;
}

bool IndexDb::HasMovie(const std::string& sha256) {
    std::lock_guard lock(lookupMutex_);
    Stmt s(Prepared(Lookup(), lookupPrepared_, "SELECT 1 FROM movies WHERE sha256 = ?"));
    s.Bind(1, sha256);
    return s.Step() == SQLITE_ROW;
}

std::optional<int64_t> IndexDb::MovieId(const std::string& sha256) {
    // No lock is taken here; the callers shown hold mutex_.
    Stmt s(Prepared("SELECT id FROM movies WHERE sha256 = ?"));
    s.Bind(1, sha256);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return s.Int(0);
}

bool IndexDb::InsertPath(int64_t movieId, const MovieRow& row, std::string* error) {
    // OR REPLACE moves a path to its newest movie, since path is the primary key.
    Stmt s(Prepared("INSERT OR REPLACE INTO paths(path, movie, file_size, mtime) VALUES(?, ?, ?, ?)"));
    s.Bind(1, row.path).Bind(2, movieId).Bind(3, row.fileSize).Bind(4, row.mtime);
    if (s.Run()) return true;
    *error = sqlite3_errmsg(db_);
    return false;
}

bool IndexDb::AddPathIfKnown(const std::string& sha256, const std::string& path, int64_t size, int64_t mtime) {
    std::lock_guard lock(mutex_);
    const std::optional<int64_t> id = MovieId(sha256);
    if (!id) return false;
    MovieRow row;
    row.path = path;
    row.fileSize = size;
    row.mtime = mtime;
    std::string error;
    // This runs outside any explicit transaction, so the path row commits by itself; the error
    // text is dropped and only the result is returned.
    return InsertPath(*id, row, &error);
}

bool IndexDb::InsertMovie(const MovieRow& r, int64_t* movieId, std::string* error) {
    Stmt movie(
        Prepared("INSERT INTO movies(sha256, file_size, source, body_size, version, compression, width, height, "
                 "frame_rate, frame_count, as_version, error) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    movie.Bind(1, r.sha256).Bind(2, r.fileSize).Bind(3, r.source).Bind(4, r.bodySize).Bind(5, r.version);
    movie.Bind(6, r.compression).Bind(7, r.width).Bind(8, r.height).Bind(9, r.frameRate).Bind(10, r.frameCount);
    movie.Bind(11, r.asVersion).BindOptional(12, r.error);
    if (!movie.Run()) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    const int64_t id = sqlite3_last_insert_rowid(db_);
    *movieId = id;
    for (const ItemRow& i : r.items) {
        Stmt one(
            Prepared("INSERT INTO items(movie, kind, id, record, name, size, sha256) VALUES(?, ?, ?, ?, ?, ?, ?)"));
        one.Bind(1, id).Bind(2, i.kind).Bind(3, i.id).Bind(4, i.record).Bind(5, i.name).Bind(6, i.size);
        // An empty item hash is stored as NULL, so items without a hash never match in FindAsset.
        one.BindOptional(7, i.sha256.empty() ? std::nullopt : std::optional<std::string>(i.sha256));
        if (!one.Run()) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
    }
    std::vector<int64_t> scriptIds(r.scripts.size(), 0);
    for (size_t k = 0; k < r.scripts.size(); ++k) {
        const ScriptRow& s = r.scripts[k];
        Stmt script(
            Prepared("INSERT INTO scripts(movie, list_index, name, owner_type, owner_id, text) "
                     "VALUES(?, ?, ?, ?, ?, ?)"));
        script.Bind(1, id).Bind(2, s.index).Bind(3, s.name).Bind(4, s.ownerType).Bind(5, s.ownerId).Bind(6, s.text);
        if (!script.Run()) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
        // scriptIds lines up with r.scripts, so calls can be tied to the rowid of their script.
        scriptIds[k] = sqlite3_last_insert_rowid(db_);
        Stmt fts(Prepared("INSERT INTO scripts_fts(rowid, text) VALUES(?, ?)"));
        if (!fts.Bind(1, scriptIds[k]).Bind(2, s.text).Run()) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
    }
    for (const CallRow& c : r.calls) {
        int64_t scriptId = 0;
        for (size_t k = 0; k < r.scripts.size(); ++k)
            if (r.scripts[k].index == c.script) scriptId = scriptIds[k];
        // Script rowids assigned here are positive, so 0 can mark a call whose script index no
        // listed script has. If two scripts share an index, the later one wins.
        if (scriptId == 0) continue; // a call of no listed script: nothing to point at
        Stmt call(Prepared("INSERT INTO calls(movie, script, function, argument, line) VALUES(?, ?, ?, ?, ?)"));
        call.Bind(1, id).Bind(2, scriptId).Bind(3, c.function).Bind(4, c.argument).Bind(5, c.line);
        if (!call.Run()) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

bool IndexDb::AddEntry(Write& entry, std::string* error) {
    const MovieRow& row = entry.row;
    entry.added = false;
    std::optional<int64_t> id = MovieId(row.sha256);
    // A path-only entry records a new place for a movie already in the index; with no such movie
    // the whole batch fails.
    if (!id && entry.pathOnly) {
        *error = "no movie " + row.sha256 + " for the path " + row.path;
        return false;
    }
    if (!id) {
        int64_t newId = 0;
        if (!InsertMovie(row, &newId, error)) return false;
        id = newId;
        entry.added = true;
    }
    return InsertPath(*id, row, error);
}

bool IndexDb::AddBatch(std::vector<Write>& batch, std::string* error) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so the busy timeout waits there rather than a
    // batch failing halfway.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    for (Write& entry : batch) {
        if (!AddEntry(entry, error)) {
            Exec("ROLLBACK", nullptr);
            // After a rollback nothing was kept, so every entry's added flag is cleared, including
            // those that had succeeded.
            for (Write& e : batch) e.added = false;
            return false;
        }
    }
    if (Exec("COMMIT", error)) return true;
    Exec("ROLLBACK", nullptr);
    for (Write& e : batch) e.added = false;
    return false;
}

bool IndexDb::AddMovie(const MovieRow& row, bool* added, std::string* error) {
    // A batch of one, so a single movie gets the same transaction and rollback rules as a batch.
    std::vector<Write> one(1);
    one[0].row = row;
    const bool ok = AddBatch(one, error);
    *added = one[0].added;
    return ok;
}

bool IndexDb::SearchScripts(const std::string& query, std::vector<ScriptHit>* hits, std::string* error) {
    std::lock_guard lock(mutex_);
    Stmt s(db_,
           "SELECT (SELECT min(path) FROM paths WHERE paths.movie = scripts.movie), scripts.name, scripts.text "
           "FROM scripts_fts JOIN scripts ON scripts.id = scripts_fts.rowid WHERE scripts_fts MATCH ? "
           "ORDER BY 1, scripts.list_index");
    s.Bind(1, query);
    const std::vector<std::string> words = QueryWords(query);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const std::string path = s.Text(0), name = s.Text(1), text = s.Text(2);
        size_t start = 0;
        // Each matching script is split into lines numbered from 1. A line is reported when it
        // holds any query word as a substring, ignoring ASCII case. Because start may equal the
        // size, text "a\nb\n" is read as three lines, the last empty.
        for (int64_t line = 1; start <= text.size(); ++line) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string lower = Lower(text.substr(start, end - start));
            if (std::any_of(words.begin(), words.end(),
                            [&](const std::string& w) { return lower.find(w) != std::string::npos; }))
                hits->push_back({path, name, line, text.substr(start, end - start)});
            start = end + 1;
        }
    }
    // A malformed FTS5 query shows up as a step error, which is reported as a bad query.
    if (rc != SQLITE_DONE) {
        *error = std::string("bad query: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::vector<AssetHit> IndexDb::FindAsset(const std::string& sha256) {
    std::lock_guard lock(mutex_);
    Stmt s(db_,
           "SELECT p.path, i.kind, i.record, i.name, i.id FROM items i JOIN paths p ON p.movie = i.movie "
           "WHERE i.sha256 = ? ORDER BY p.path, i.kind, i.id");
    // The hash is lowered before the exact match, so only hashes stored in lower case are found.
    s.Bind(1, Lower(sha256));
    std::vector<AssetHit> hits;
    while (s.Step() == SQLITE_ROW) hits.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4)});
    return hits;
}

std::vector<CallHit> IndexDb::FindCalls(const std::string& text) {
    std::lock_guard lock(mutex_);
    // Matches a substring of either the argument or the function name, ignoring case. An empty
    // text matches every call, since instr of an empty string gives 1.
    Stmt s(db_,
           "SELECT (SELECT min(path) FROM paths WHERE paths.movie = c.movie), sc.name, c.function, c.argument, "
           "c.line FROM calls c JOIN scripts sc ON sc.id = c.script "
           "WHERE instr(lower(c.argument), lower(?1)) > 0 OR instr(lower(c.function), lower(?1)) > 0 "
           "ORDER BY 1, sc.list_index, c.line");
    s.Bind(1, text);
    std::vector<CallHit> hits;
    while (s.Step() == SQLITE_ROW) hits.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4)});
    return hits;
}

int64_t IndexDb::MovieCount() {
    std::lock_guard lock(mutex_);
    Stmt s(db_, "SELECT count(*) FROM movies");
    // A failed count reads as 0 movies.
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

} // namespace tarnel::index

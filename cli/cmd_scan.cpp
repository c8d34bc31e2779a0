// tarnel scan: walks files and folders, reads every movie found by its
// content into the collection index, N at a time; tarnel scan --import
// merges rows written elsewhere (JSON Lines, one row per movie).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/scan_commands.h"
#include "cli/scan_reader_process.h"
#include "index/index_db.h"
#include "index/movie_reader.h"
#include "index/sha256.h"

namespace tarnel::cli {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<index::IndexDb> OpenIndex(const std::string& file) {
    std::string error;
    auto db = index::IndexDb::Open(file, &error);
    if (!db) throw CommandError{error};
    return db;
}

// Paths from the walk to the workers; the walk waits while it is full.
class PathQueue {
public:
    void Push(std::string path) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return queue_.size() < 256; });
        queue_.push_back(std::move(path));
        notEmpty_.notify_one();
    }
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notEmpty_.notify_all();
    }
    // The next path; false once the walk is over and every path taken, or
    // at once when none is waiting and `wait` is false.
    bool Pop(std::string* path, bool wait = true) {
        std::unique_lock lock(mutex_);
        if (wait) notEmpty_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) return false;
        *path = std::move(queue_.front());
        queue_.pop_front();
        notFull_.notify_one();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable notEmpty_, notFull_;
    std::deque<std::string> queue_;
    bool closed_ = false;
};

// Rows from the workers to the one thread that writes them: what has come
// within a short while goes into one transaction, so the commit and the
// full-text index's flush are paid once for many movies.
class RowWriter {
public:
    using Written = std::function<void(std::vector<index::IndexDb::Write>&, bool ok, const std::string& error)>;
    RowWriter(index::IndexDb& db, Written written)
        : db_(db), written_(std::move(written)), thread_([this] { Run(); }) {}
    ~RowWriter() { Finish(); }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void Push(index::IndexDb::Write entry) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(entry));
        if (queue_.size() == 1 || queue_.size() >= kBatchRows) ready_.notify_one();
    }
    // Writes what is queued and ends the thread.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    // A killed scan loses what waits here besides the movies being read:
    // at most this long's worth of rows.
    static constexpr auto kBatchTime = std::chrono::milliseconds(250);
    static constexpr size_t kBatchRows = 64;

    void Run() {
        std::vector<index::IndexDb::Write> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) return;
                const auto until = std::chrono::steady_clock::now() + kBatchTime;
                ready_.wait_until(lock, until, [&] { return closed_ || queue_.size() >= kBatchRows; });
                batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
                queue_.clear();
            }
            Write(batch);
            batch.clear();
        }
    }

    void Write(std::vector<index::IndexDb::Write>& batch) {
        std::string error;
        if (db_.AddBatch(batch, &error)) {
            written_(batch, true, error);
            return;
        }
        // One bad row must not cost the others: each on its own.
        for (index::IndexDb::Write& entry : batch) {
            std::vector<index::IndexDb::Write> one(1);
            one[0] = std::move(entry);
            error.clear();
            const bool ok = db_.AddBatch(one, &error);
            written_(one, ok, error);
        }
    }

    index::IndexDb& db_;
    Written written_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<index::IndexDb::Write> queue_;
    bool closed_ = false;
    std::thread thread_; // last: started once the rest is there
};

struct Counts {
    std::atomic<uint64_t> read{0}, added{0}, errors{0}, known{0}, skipped{0}, bytesRead{0};
};

class Scan {
public:
    Scan(index::IndexDb& db, const ScanSettings& settings) : db_(db), settings_(settings) {}

    int Run() {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < settings_.jobs; ++i) workers.emplace_back([this] { Work(); });
        std::thread progress([&] { ShowProgress(start); });
        for (const std::string& p : settings_.paths) Walk(p);
        queue_.Close();
        for (std::thread& t : workers) t.join();
        writer_.Finish();
        {
            std::lock_guard lock(doneMutex_);
            done_ = true;
        }
        doneCv_.notify_all();
        progress.join();
        PrintLine(start, true);
        return failed_ ? exit_status::kError : exit_status::kDone;
    }

private:
    void Walk(const std::string& given) {
        // Paths are kept absolute, so a later scan from elsewhere finds them.
        std::error_code ec;
        const std::string root = fs::absolute(given, ec).lexically_normal().string();
        const fs::file_status st = fs::status(root, ec);
        if (ec || !fs::exists(st)) {
            Warn(given + ": no such file or folder");
            return;
        }
        if (!fs::is_directory(st)) {
            if (fs::is_regular_file(st)) queue_.Push(root);
            return;
        }
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        if (ec) {
            Warn(root + ": " + ec.message());
            return;
        }
        for (; it != end; it.increment(ec)) {
            if (ec) {
                Warn(root + ": " + ec.message());
                break;
            }
            std::error_code fileEc;
            if (it->is_regular_file(fileEc)) queue_.Push(it->path().string());
        }
    }

    // A job keeps this many movies at its reader: the one being read and the
    // next, so the reader never waits for the job between two movies.
    static constexpr size_t kAhead = 2;

    void Work() {
        ReaderProcess reader;
        reader.StartEarly();
        std::unique_ptr<EngineClient> probe;    // tells movies from other files
        std::deque<index::IndexDb::Write> sent; // at the reader, oldest first
        std::string path;
        for (;;) {
            // Waits for a path only when the reader has nothing to do.
            while (sent.size() < kAhead && queue_.Pop(&path, sent.empty())) {
                try {
                    if (!probe) probe = std::make_unique<EngineClient>();
                    Prepare(path, *probe, reader, sent);
                } catch (const CommandError& e) {
                    // The engine could not be had here: nothing more can be read.
                    Warn(e.message);
                    failed_ = true;
                } catch (const std::exception& e) {
                    Warn(path + ": " + e.what());
                    failed_ = true;
                }
            }
            if (sent.empty()) return;
            index::IndexDb::Write entry = std::move(sent.front());
            sent.pop_front();
            try {
                Land(entry, reader.Receive(settings_.timeLimitSeconds));
            } catch (const std::exception& e) {
                Warn(entry.row.path + ": " + e.what());
                failed_ = true;
                Abandon(entry.row.sha256);
            }
        }
    }

    // Checks a path and, when it holds a movie not indexed yet, sends it to
    // the reader and adds its entry to `sent`.
    void Prepare(const std::string& path, EngineClient& probe, ReaderProcess& reader,
                 std::deque<index::IndexDb::Write>& sent) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return;
        if (db_.KnownPath(path, st.st_size, st.st_mtime)) {
            ++counts_.skipped;
            return;
        }
        if (!index::IsMovieFile(probe, path)) return;
        const std::optional<std::string> hash = index::Sha256OfFile(path);
        if (!hash) {
            Warn(path + ": cannot be read");
            return;
        }
        index::IndexDb::Write entry;
        entry.row.sha256 = *hash;
        entry.row.path = path;
        entry.row.fileSize = st.st_size;
        entry.row.mtime = st.st_mtime;
        {
            // Copies of one movie met at once are read once: the others
            // only add their paths, behind the movie's row.
            std::lock_guard lock(flightMutex_);
            const auto it = flights_.find(*hash);
            if (it != flights_.end()) {
                entry.pathOnly = true;
                ++counts_.known;
                if (it->second.queued) writer_.Push(std::move(entry));
                else it->second.copies.push_back(std::move(entry));
                return;
            }
            flights_[*hash];
        }
        if (db_.HasMovie(*hash)) {
            entry.pathOnly = true;
            ++counts_.known;
            std::lock_guard lock(flightMutex_);
            writer_.Push(std::move(entry));
            PushCopies(*hash);
            flights_.erase(*hash);
            return;
        }
        reader.Send(path);
        sent.push_back(std::move(entry));
    }

    // The reader's row of a movie sent: into the writer's queue, with the
    // paths of copies met meanwhile behind it.
    void Land(index::IndexDb::Write& entry, index::MovieRow row) {
        const std::string hash = entry.row.sha256;
        // The reader's failure rows carry no identity: the file's is ours.
        if (row.sha256.empty()) row.sha256 = hash;
        row.path = std::move(entry.row.path);
        row.fileSize = entry.row.fileSize;
        row.mtime = entry.row.mtime;
        if (row.source.empty()) row.source = "swf";
        entry.row = std::move(row);
        std::lock_guard lock(flightMutex_);
        writer_.Push(std::move(entry));
        PushCopies(hash);
        // Copies from now on queue their paths straight behind it; the
        // writer lets go of the flight once the movie is written.
        flights_[hash].queued = true;
    }

    // Under flightMutex_.
    void PushCopies(const std::string& hash) {
        Flight& flight = flights_[hash];
        for (index::IndexDb::Write& copy : flight.copies) writer_.Push(std::move(copy));
        flight.copies.clear();
    }

    // A movie whose read went wrong in this process: its copies' paths are
    // left for the next scan.
    void Abandon(const std::string& hash) {
        std::lock_guard lock(flightMutex_);
        flights_.erase(hash);
    }

    // Called by the writer after each transaction.
    void Written(std::vector<index::IndexDb::Write>& batch, bool ok, const std::string& error) {
        for (index::IndexDb::Write& entry : batch) {
            const index::MovieRow& row = entry.row;
            if (!ok) {
                Warn(row.path + ": the index refused the " + (entry.pathOnly ? "path: " : "movie: ") + error);
                failed_ = true;
            } else if (!entry.pathOnly) {
                ++counts_.read;
                counts_.bytesRead += static_cast<uint64_t>(row.fileSize);
                if (row.error) ++counts_.errors;
                else if (entry.added) ++counts_.added;
                else ++counts_.known;
            }
        }
        std::lock_guard lock(flightMutex_);
        for (const index::IndexDb::Write& entry : batch) {
            const auto it = flights_.find(entry.row.sha256);
            if (!entry.pathOnly && it != flights_.end() && it->second.queued) flights_.erase(it);
        }
    }

    void Warn(const std::string& text) {
        std::lock_guard lock(printMutex_);
        if (tty_) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "tarnel: %s\n", text.c_str());
    }

    void ShowProgress(std::chrono::steady_clock::time_point start) {
        // A terminal sees the line change twice a second; a log gets a line every 10 s.
        const auto every = tty_ ? std::chrono::milliseconds(500) : std::chrono::milliseconds(10000);
        std::unique_lock lock(doneMutex_);
        while (!doneCv_.wait_for(lock, every, [&] { return done_; })) PrintLine(start, false);
    }

    void PrintLine(std::chrono::steady_clock::time_point start, bool last) {
        const double seconds =
            std::max(1e-3, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const uint64_t read = counts_.read;
        std::lock_guard lock(printMutex_);
        std::fprintf(stderr,
                     "%s%llu movies read (%llu new, %llu errors), %llu known, %llu unchanged; "
                     "%.1f movies/s, %.1f MB/s%s",
                     tty_ ? "\r\033[K" : "", static_cast<unsigned long long>(read),
                     static_cast<unsigned long long>(counts_.added.load()),
                     static_cast<unsigned long long>(counts_.errors.load()),
                     static_cast<unsigned long long>(counts_.known.load()),
                     static_cast<unsigned long long>(counts_.skipped.load()), read / seconds,
                     counts_.bytesRead / seconds / 1e6, tty_ && !last ? "" : "\n");
        std::fflush(stderr);
    }

    index::IndexDb& db_;
    const ScanSettings& settings_;
    PathQueue queue_;
    Counts counts_;
    std::atomic<bool> failed_{false};
    const bool tty_ = isatty(STDERR_FILENO) == 1;
    std::mutex printMutex_, doneMutex_, flightMutex_;
    // Movies being read, or read and waiting for the writer, by hash; the
    // copies met while one is read wait here for its row to be queued.
    struct Flight {
        bool queued = false;
        std::vector<index::IndexDb::Write> copies;
    };
    std::map<std::string, Flight> flights_;
    std::condition_variable doneCv_;
    bool done_ = false;
    // Last: its thread calls back into the members above.
    RowWriter writer_{db_, [this](std::vector<index::IndexDb::Write>& batch, bool ok, const std::string& error) {
                          Written(batch, ok, error);
                      }};
};

} // namespace

int RunScan(const ScanSettings& settings) {
    auto db = OpenIndex(settings.db);
    ScanSettings s = settings;
    if (s.jobs == 0) s.jobs = std::max(1u, std::thread::hardware_concurrency());
    return Scan(*db, s).Run();
}

int RunImport(const std::vector<std::string>& files, const std::string& dbFile) {
    auto db = OpenIndex(dbFile);
    uint64_t added = 0, known = 0, bad = 0;
    for (const std::string& file : files) {
        std::ifstream in(file);
        if (!in) throw CommandError{file + ": cannot be read"};
        std::string line;
        for (size_t number = 1; std::getline(in, line); ++number) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            index::MovieRow row;
            try {
                row = index::MovieRowFromJson(nlohmann::json::parse(line));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tarnel: %s:%zu: not a movie row: %s\n", file.c_str(), number, e.what());
                ++bad;
                continue;
            }
            bool isNew = false;
            std::string error;
            if (!db->AddMovie(row, &isNew, &error)) throw CommandError{file + ": the index refused a row: " + error};
            ++(isNew ? added : known);
        }
    }
    std::fprintf(stderr, "imported %llu movies (%llu already indexed), %llu bad lines\n",
                 static_cast<unsigned long long>(added), static_cast<unsigned long long>(known),
                 static_cast<unsigned long long>(bad));
    return bad ? exit_status::kError : exit_status::kDone;
}

} // namespace tarnel::cli

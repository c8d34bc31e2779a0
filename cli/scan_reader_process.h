#pragma once
// A reader process for tarnel scan: "tarnel scan-worker" started beside the
// scan, fed paths, answering with each movie's row in the wire form
// (index/row_wire.h) in the order the paths came. Paths may be sent ahead of
// the answers, so the reader finds its next movie waiting when it finishes
// one. A movie that crashes the reader or outlasts the time limit costs that
// process only: it is killed, that movie gets an error row and the paths sent
// after it go to a fresh one.
#include <chrono>
#include <deque>
#include <string>
#include <sys/types.h>

#include "index/movie_row.h"

namespace tarnel::cli {

class ReaderProcess {
public:
    // program: a tarnel to start as "program scan-worker"; this program by
    // default.
    explicit ReaderProcess(std::string program = "/proc/self/exe") : program_(std::move(program)) {}
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Starts the reader before its first path, so that its start (loading
    // the engine) runs beside whatever the caller does meanwhile.
    void StartEarly();
    // Hands the reader a path; its row comes from a later Receive.
    void Send(const std::string& path);
    // Paths sent and not yet answered.
    size_t InFlight() const { return sent_.size(); }
    // The row of the oldest path not yet answered (there must be one), or a
    // row with only its error when the reader failed, crashed or ran out of
    // time on it (then the process is ended and the later paths are sent to
    // a new one). The time limit counts from when the reader came to that
    // movie.
    index::MovieRow Receive(int timeLimitSeconds);
    // One path, sent and answered.
    index::MovieRow Read(const std::string& path, int timeLimitSeconds) {
        Send(path);
        return Receive(timeLimitSeconds);
    }

private:
    bool Start(std::string* error);
    // Starts a reader and writes it every path not answered.
    bool Launch();
    bool Write(const std::string& path); // false when the reader is gone
    void Stop();
    void RemoveScratch();
    void ForgetForked();
    std::string Ended(); // why the process ended, after it did
    // Ends the reader over the oldest movie, which gets the error; the
    // paths after it go to a new reader.
    index::MovieRow Failed(std::string error);

    const std::string program_;
    pid_t pid_ = -1;
    pid_t parent_ = -1;            // the process that started the reader (a forked copy of it must not end it)
    std::string scratch_;          // the reader's TMPDIR: what a killed reader was writing goes with it
    int fd_ = -1;                  // our end of the socket pair (the reader's stdin and stdout)
    std::string pending_;          // the answer as far as it has come
    std::deque<std::string> sent_; // paths without an answer, oldest first
    std::string startError_;       // why no reader could be started, for the movies sent meanwhile
    std::chrono::steady_clock::time_point headSince_; // when the reader came to the oldest
};

} // namespace tarnel::cli

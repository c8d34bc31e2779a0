#pragma once
// A reader process for tarnel scan: "tarnel scan-worker" started beside the
// scan, fed one path at a time, answering with the movie's row in the wire
// form (index/row_wire.h). A movie that crashes the reader or outlasts the time limit costs
// that process only: it is killed and the next movie gets a fresh one.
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

    // The row of the movie at path, or a row with only its error when the
    // reader failed, crashed or ran out of time (then the process is ended).
    index::MovieRow Read(const std::string& path, int timeLimitSeconds);

private:
    bool Start(std::string* error);
    void Stop();
    void RemoveScratch();
    std::string Ended(); // why the process ended, after it did

    const std::string program_;
    pid_t pid_ = -1;
    pid_t parent_ = -1;   // the process that started the reader (a forked copy of it must not end it)
    std::string scratch_; // the reader's TMPDIR: what a killed reader was writing goes with it
    int fd_ = -1;         // our end of the socket pair (the reader's stdin and stdout)
    std::string pending_; // the answer as far as it has come
};

} // namespace tarnel::cli

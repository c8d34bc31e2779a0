#pragma once
// A reader process for tarnel scan: "tarnel scan-worker" started beside the
// scan, fed one path at a time, answering with the movie's row as a JSON
// line. A movie that crashes the reader or outlasts the time limit costs
// that process only: it is killed and the next movie gets a fresh one.
#include <string>
#include <sys/types.h>

#include "index/movie_row.h"

namespace tarnel::cli {

class ReaderProcess {
public:
    ReaderProcess() = default;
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

    pid_t pid_ = -1;
    std::string scratch_; // the reader's TMPDIR: what a killed reader was writing goes with it
    int fd_ = -1;         // our end of the socket pair (the reader's stdin and stdout)
    std::string pending_; // bytes after the last line read
};

// The reader's side: reads JSON-quoted paths from stdin, writes one row per
// line to stdout, until stdin ends.
int RunScanWorker();

} // namespace tarnel::cli

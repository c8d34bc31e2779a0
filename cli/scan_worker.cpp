// tarnel scan-worker: the reader process of tarnel scan and of the Python
// module's scan_one. Reads JSON-quoted paths from stdin, one a line, and
// writes each movie's row to stdout in the wire form, until stdin ends.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "cli/scan_commands.h"
#include "index/movie_reader.h"
#include "index/row_wire.h"

namespace tarnel::cli {

int RunScanWorker() {
    // Each movie's memory is given back to the allocator when it is done;
    // handing it on to the kernel and faulting it in again for the next
    // movie cost a page fault per page (a third of the reader's page faults
    // over the corpus). The reader keeps it instead: at most what its
    // largest movie needed.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    index::MovieReader reader; // one engine object for every movie
    reader.Start();            // while the scan finds the first movie
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string path;
        try {
            path = nlohmann::json::parse(line).get<std::string>();
        } catch (const std::exception&) {
            return 1;
        }
        const index::MovieRow row = reader.Read(path);
        // One write for the whole answer: the scan wakes once for it.
        const std::string out = index::RowToWire(row);
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(STDOUT_FILENO, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return 1;
            done += static_cast<size_t>(n);
        }
    }
    return 0;
}

} // namespace tarnel::cli

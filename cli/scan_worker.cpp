// tarnel scan-worker: the reader process of tarnel scan and of the Python
// module's scan_one. Reads JSON-quoted paths from stdin, one a line, and
// writes each movie's row to stdout in the wire form, until stdin ends.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/scan_commands.h"
#include "index/movie_reader.h"
#include "index/row_wire.h"

namespace tarnel::cli {

int RunScanWorker() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string path;
        try {
            path = nlohmann::json::parse(line).get<std::string>();
        } catch (const std::exception&) {
            return 1;
        }
        const index::MovieRow row = index::ReadMovieRow(path);
        const std::string out = index::RowToWire(row);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace tarnel::cli

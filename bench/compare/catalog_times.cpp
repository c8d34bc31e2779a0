// Per-file load-and-catalog times in one process, for the comparison script:
// reads movie paths from standard input and prints "microseconds<TAB>path"
// for each, the best of several runs after one warm-up, so the figures can be
// set beside another parser's over the same files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/byte_source.h"
#include "engine/core/movie_document.h"

namespace {

using namespace tarnel;

bool ReadWhole(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// One open as the command line's `list` does it: inflate, walk, catalog.
bool LoadOnce(const std::string& path, const std::vector<uint8_t>& bytes) {
    auto doc = CreateDocument(path, SourceKind::Swf);
    MemorySource src(bytes.data(), bytes.size());
    return static_cast<bool>(LoadDocumentFrom(*doc, src));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string path;
    std::vector<uint8_t> bytes;
    while (std::getline(std::cin, path)) {
        if (path.empty() || !ReadWhole(path, bytes)) continue;
        if (!LoadOnce(path, bytes)) {
            std::printf("fail\t%s\n", path.c_str());
            continue;
        }
        double best = 1e30;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            LoadOnce(path, bytes);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            best = std::min(best, us);
        }
        std::printf("%.1f\t%s\n", best, path.c_str());
    }
    return 0;
}

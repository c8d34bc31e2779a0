#pragma once
// Helpers shared by the test programs: the corpus, files, temporary folders.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnel::test {

// The shared corpus folder, or empty when it is not present.
std::filesystem::path CorpusDir();
// Every .swf below the corpus (sorted), or none.
std::vector<std::filesystem::path> CorpusMovies();

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

// A fresh folder removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The built tarnel program.
std::filesystem::path TarnelBinary();

struct RunResult {
    int status = -1;
    std::string out, err;
};
// Runs a program with arguments (no shell), capturing both streams.
RunResult RunProgram(const std::vector<std::string>& argv);

} // namespace tarnel::test
